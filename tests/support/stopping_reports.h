#pragma once

#include <QStringList>
#include <mutex>

#include "core/job/save_all.h"

namespace qr::testing {

/// Report writers of which the Register runs until the job is cancelled, as a long report
/// does until its next page (and then writes nothing), while the others write a small file at
/// once: a Save ALL with them never ends by itself. They note each file they write.
class StoppingReports {
public:
    ReportGenerators generators();
    /// The files written so far, as their writers finished them (from either lane).
    QStringList written();

private:
    std::mutex _lock;
    QStringList _written;
};

}  // namespace qr::testing
