#pragma once

#include <QStringList>
#include <QWidget>

#include "core/job/job.h"
#include "platform/cancel.h"

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qr {

/// "Check the data": what the job's check found in the merged exports, and how they were read,
/// shown after the merge (and the column match) and before the site details. The findings
/// are grouped by what they are about, each group headed by its count and opening to its
/// lines. "Continue" goes on to the site details; "Back" (the title bar's arrow) returns to the
/// screen before, the picker, where files can be taken out or added.
///
/// Opened again from the report selection screen (`review`), it only lists, and "Back"
/// returns there.
class CheckDataPage : public QWidget {
    Q_OBJECT
public:
    CheckDataPage(job::SharedJob job, bool review, QWidget* parent = nullptr);

    const job::SharedJob& job() const { return _job; }
    /// The group headings shown, in order ("3 rows · Results that are neither pass nor fail").
    QStringList groupHeadings() const;
    /// Opens or closes the group at `index`.
    void setGroupOpen(int index, bool open);

    /// True when the job's check found something. (Warnings alone are told at the bottom of
    /// the next screen, as everywhere; with findings, this screen lists them too.)
    static bool hasSomethingToSay(const job::Job& job);
    /// For the screens that lead here: reads the job's rows and checks them. Runs on a worker
    /// thread.
    static void readAndCheck(job::Job& job, const CancelToken& cancel);
    /// The route that follows the merge and the column match: "/check_data" when the check has
    /// something to say, else "/site_details".
    static QString nextRoute(const job::Job& job);

private:
    void continueToSiteDetails();
    void addGroup(const QString& heading, const QStringList& lines);

    job::SharedJob _job;
    QVBoxLayout* _groups;
    QList<QToolButton*> _headers;
    QList<QWidget*> _bodies;
};

}  // namespace qr
