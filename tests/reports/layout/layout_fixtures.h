#pragma once

#include <QString>

#include "reports/layout/block.h"
#include "reports/layout/box.h"
#include "reports/layout/text_block.h"
#include "reports/layout/text_metrics.h"

namespace qr::layout::testing {

/// Every character 0.5 em: at 10 points a character is 5 points wide and a line 12 high.
inline const TextMetrics& fixedMetrics() {
    static const FixedMetrics metrics(500);
    return metrics;
}

/// Text in 10-point Helvetica laid out with the fixed metrics.
inline BlockPtr fixedText(const QString& content, TextOptions options = {}, double size = 10) {
    options.metrics = &fixedMetrics();
    return text(content, Font::normal(size), kBlack, options);
}

/// A solid block of a given height that never splits, named for error messages.
inline BlockPtr solid(double height, const QString& name = QStringLiteral("solid")) {
    BoxOptions options;
    options.height = height;
    return named(name, box(nullptr, options));
}

}  // namespace qr::layout::testing
