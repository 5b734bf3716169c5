#pragma once

#include "reports/layout/block.h"
#include "reports/layout/style.h"

namespace qr::layout {

/// Fixed vertical space. At a page end a gap is cut to the room left and the rest dropped,
/// so a page never begins with space meant to separate two blocks on one page.
class GapBlock final : public Block {
public:
    explicit GapBlock(double height) : _height(height) {}

    double measure(double) const override { return _height; }
    std::optional<SplitResult> split(double width, double height) const override;
    void draw(Canvas&, const QRectF&) const override {}
    const char* kind() const override { return "gap"; }

private:
    double _height;
};

/// A horizontal line across the full width, centred in a band (at least as tall as the
/// line), e.g. the 1-point rule in a 16-point band before a report's total.
class RuleBlock final : public Block {
public:
    RuleBlock(Stroke stroke, double bandHeight) : _stroke(stroke), _band(bandHeight) {}

    double measure(double) const override;
    void draw(Canvas& canvas, const QRectF& rect) const override;
    const char* kind() const override { return "rule"; }

private:
    Stroke _stroke;
    double _band;
};

/// Vertical space of `height` points.
BlockPtr gap(double height);
/// A horizontal rule; `bandHeight` 0 means just the line's thickness.
BlockPtr rule(Stroke stroke = {}, double bandHeight = 0);

}  // namespace qr::layout
