#pragma once

#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

namespace qr::layout {

class Canvas;
class Block;

/// Blocks never change once built, so they are shared freely: a split makes new blocks that
/// share the unchanged parts of the old one.
using BlockPtr = std::shared_ptr<const Block>;

/// What `Block::split` gives: a head that fits the room offered and the rest. A null tail
/// means nothing is left over (a gap, for example, simply ends at the page end).
struct SplitResult {
    BlockPtr head;
    BlockPtr tail;
};

/// A piece of a page. Layout asks three separate questions, so that pagination can try a
/// block without drawing it and drawing needs no layout decisions:
/// how tall at a width, how to cut it to a height, and paint it into a rectangle.
class Block {
public:
    virtual ~Block() = default;

    /// The height the block takes at the given width.
    virtual double measure(double width) const = 0;

    /// The width the block would like with nothing wrapped; rows use it for children sized
    /// to their content, and tables for content-sized columns. 0 when the block has none.
    virtual double preferredWidth() const { return 0; }

    /// Cuts the block so that the head fits `height` at `width`. Nothing when the block
    /// cannot be cut usefully (it moves whole to the next page instead).
    virtual std::optional<SplitResult> split(double width, double height) const;

    /// Paints the block into `rect`, whose width is the one it was measured at.
    virtual void draw(Canvas& canvas, const QRectF& rect) const = 0;

    /// The kind of block ("text", "table", ...) for error messages.
    virtual const char* kind() const = 0;

    /// A short human description for error messages: the kind and, where it helps, a name or
    /// the start of the text.
    virtual QString describe() const;

    /// Describes the innermost block that keeps this one from fitting `height`, so that an
    /// error about an oversized column can name the child at fault.
    virtual QString describeOverflow(double width, double height) const;

    /// True when the block must end on the same page as the start of the block after it (a
    /// group title with its first line, a last line with its sub-total). The paginator moves
    /// such a run to a new page rather than break it, unless the run is taller than a page.
    virtual bool keepsWithNext() const { return false; }

    /// What to place above this block when it opens a page, to say what it continues (a
    /// group's heading with " (continued)"); null for nothing.
    virtual BlockPtr continuation() const { return nullptr; }
};

/// Gives a block a name that error messages use; otherwise the block behaves as before.
BlockPtr named(const QString& name, BlockPtr block);

/// The block, asking to be kept on one page with the block after it (see keepsWithNext).
/// When it is split all the same, only the tail keeps with the next block.
BlockPtr keepWithNext(BlockPtr block);

/// The block, with `heading` placed above it when it opens a page (see continuation). When
/// it is split, its tail keeps the heading.
BlockPtr continuing(BlockPtr block, BlockPtr heading);

/// Heights and widths are sums of floating-point numbers: a block "fits" within this.
inline constexpr double kFitTolerance = 1e-6;

}  // namespace qr::layout
