#pragma once

#include <vector>

#include "reports/layout/block.h"
#include "reports/layout/style.h"

namespace qr::layout {

/// One child of a row and how it gets its width.
struct RowItem {
    enum class Sizing {
        Fixed,    // exactly `value` points (shrunk in proportion if the fixed total is too wide)
        Flex,     // a share, by factor `value`, of what fixed and content children leave
        Content,  // its preferred width, or what is left when that is less
    };
    BlockPtr block;  // null for an empty spacer
    Sizing sizing = Sizing::Flex;
    double value = 1;

    /// A child of a fixed width, such as a 160-point box at the end of a header row.
    static RowItem fixed(double width, BlockPtr block) {
        return RowItem{std::move(block), Sizing::Fixed, width};
    }
    /// A child that takes its share of the remaining width.
    static RowItem flex(BlockPtr block, double factor = 1) {
        return RowItem{std::move(block), Sizing::Flex, factor};
    }
    /// A child as wide as its content, such as a one-line label.
    static RowItem content(BlockPtr block) { return RowItem{std::move(block), Sizing::Content, 0}; }
    /// Empty space taking a share of the remaining width; pushes later children to the end.
    static RowItem spacer(double factor = 1) { return RowItem{nullptr, Sizing::Flex, factor}; }
};

/// Options of a row: where shorter children sit, and space between children.
struct RowOptions {
    VAlign crossAlign = VAlign::Top;
    double spacing = 0;
};

/// Children side by side; the row is as tall as its tallest child and never splits.
class RowBlock final : public Block {
public:
    RowBlock(std::vector<RowItem> items, RowOptions options);

    double measure(double width) const override;
    double preferredWidth() const override;
    void draw(Canvas& canvas, const QRectF& rect) const override;
    const char* kind() const override { return "row"; }
    QString describeOverflow(double width, double height) const override;

    /// The width each child gets at a row width; exposed for tests.
    std::vector<double> childWidths(double width) const;

private:
    void ensure(double width) const;

    std::vector<RowItem> _items;
    RowOptions _options;
    // Widths and heights for the last width measured: a row is measured, then drawn.
    mutable double _width = -1;
    mutable double _height = 0;
    mutable std::vector<double> _widths;
    mutable std::vector<double> _heights;
};

/// Options of a column: the space between children.
struct ColumnOptions {
    double spacing = 0;
};

/// Children stacked top to bottom, each given the full width. A column splits between two
/// children, or inside a child that can itself split (a table). Pieces of a split share the
/// list of children and the measured heights, so a column of many thousand rows is measured
/// once per width, not once per page.
class ColumnBlock final : public Block {
public:
    ColumnBlock(std::vector<BlockPtr> children, ColumnOptions options);

    double measure(double width) const override;
    double preferredWidth() const override;
    std::optional<SplitResult> split(double width, double height) const override;
    void draw(Canvas& canvas, const QRectF& rect) const override;
    const char* kind() const override { return "column"; }
    QString describeOverflow(double width, double height) const override;

    struct Shared;

private:
    ColumnBlock(std::shared_ptr<const Shared> shared, std::size_t begin, std::size_t end,
                BlockPtr front);
    std::size_t count() const { return (_front ? 1 : 0) + (_end - _begin); }
    const BlockPtr& child(std::size_t i) const;

    std::shared_ptr<const Shared> _shared;
    std::size_t _begin = 0;
    std::size_t _end = 0;
    BlockPtr _front;  // the rest of a child split at the previous page end, if any
};

/// Children side by side.
BlockPtr row(std::vector<RowItem> items, RowOptions options = {});
/// Children stacked.
BlockPtr column(std::vector<BlockPtr> children, ColumnOptions options = {});

}  // namespace qr::layout
