/*
 * Supplies the default answers of Block and three wrappers that add a name, a wish to stay with
 * the next block, or a continuation heading. A wrapper forwards layout and drawing to its inner
 * block and overrides just what it adds, so wrappers can be nested. Splitting needs care: the
 * inner block returns pieces without the wrapper's addition, so each wrapper puts it back on the
 * pieces that need it.
 */
#include "reports/layout/block.h"

namespace qr::layout {

// The default for blocks that cannot be cut. The wrappers below test for this empty result before
// touching the pieces.
std::optional<SplitResult> Block::split(double, double) const {
    return std::nullopt;
}

QString Block::describe() const {
    return QString::fromLatin1(kind());
}

// A block that does not look into children is itself the innermost one at fault.
QString Block::describeOverflow(double, double) const {
    return describe();
}

namespace {

// Forwards everything to the wrapped block and adds the name to its description; the
// pieces of a split keep the name so an error about a later page still names it.
class NamedBlock final : public Block {
public:
    NamedBlock(QString name, BlockPtr inner) : _name(std::move(name)), _inner(std::move(inner)) {}

    double measure(double width) const override { return _inner->measure(width); }
    double preferredWidth() const override { return _inner->preferredWidth(); }
    std::optional<SplitResult> split(double width, double height) const override {
        auto parts = _inner->split(width, height);
        if (!parts) return parts;
        // Either piece may be null and is then left so, because a wrapper around null would fail
        // on its first forwarded call.
        if (parts->head) parts->head = std::make_shared<NamedBlock>(_name, parts->head);
        if (parts->tail) parts->tail = std::make_shared<NamedBlock>(_name, parts->tail);
        return parts;
    }
    void draw(Canvas& canvas, const QRectF& rect) const override { _inner->draw(canvas, rect); }
    // Reports the inner kind, so the wrapper itself does not show up in error messages.
    const char* kind() const override { return _inner->kind(); }
    QString describe() const override {
        return QStringLiteral("%1 '%2'").arg(QLatin1String(_inner->kind()), _name);
    }
    QString describeOverflow(double width, double height) const override {
        QString inner = _inner->describeOverflow(width, height);
        const QString plain = _inner->describe();
        // "row 3 of table" becomes "row 3 of table 'name'"; a child's description gets
        // " in <this block>" added.
        if (inner.endsWith(plain)) return inner.chopped(plain.size()) + describe();
        // A child's text that does not end in this block's description is kept whole, as in "text
        // in row 'header'".
        return QStringLiteral("%1 in %2").arg(inner, describe());
    }
    bool keepsWithNext() const override { return _inner->keepsWithNext(); }
    BlockPtr continuation() const override { return _inner->continuation(); }

private:
    QString _name;
    BlockPtr _inner;
};

// Forwards everything to the wrapped block and asks to stay with the next one.
class KeepWithNextBlock final : public Block {
public:
    explicit KeepWithNextBlock(BlockPtr inner) : _inner(std::move(inner)) {}

    double measure(double width) const override { return _inner->measure(width); }
    double preferredWidth() const override { return _inner->preferredWidth(); }
    std::optional<SplitResult> split(double width, double height) const override {
        auto parts = _inner->split(width, height);
        // The head is left unwrapped because what follows it is its own tail on a later page; the
        // tail is what meets the next block.
        if (parts && parts->tail) parts->tail = keepWithNext(parts->tail);
        return parts;
    }
    void draw(Canvas& canvas, const QRectF& rect) const override { _inner->draw(canvas, rect); }
    const char* kind() const override { return _inner->kind(); }
    QString describe() const override { return _inner->describe(); }
    QString describeOverflow(double width, double height) const override {
        return _inner->describeOverflow(width, height);
    }
    bool keepsWithNext() const override { return true; }
    BlockPtr continuation() const override { return _inner->continuation(); }

private:
    BlockPtr _inner;
};

// Forwards everything to the wrapped block and names the heading that goes above it at the
// top of a page.
class ContinuingBlock final : public Block {
public:
    ContinuingBlock(BlockPtr inner, BlockPtr heading)
        : _inner(std::move(inner)), _heading(std::move(heading)) {}

    double measure(double width) const override { return _inner->measure(width); }
    double preferredWidth() const override { return _inner->preferredWidth(); }
    std::optional<SplitResult> split(double width, double height) const override {
        auto parts = _inner->split(width, height);
        // The tail is the piece that opens a later page, so it carries the heading on, through any
        // number of further splits. The head keeps whatever the inner block gave it.
        if (parts && parts->tail) parts->tail = continuing(parts->tail, _heading);
        return parts;
    }
    void draw(Canvas& canvas, const QRectF& rect) const override { _inner->draw(canvas, rect); }
    const char* kind() const override { return _inner->kind(); }
    QString describe() const override { return _inner->describe(); }
    QString describeOverflow(double width, double height) const override {
        return _inner->describeOverflow(width, height);
    }
    bool keepsWithNext() const override { return _inner->keepsWithNext(); }
    // Hides a continuation of the inner block: when two are nested, the outer heading is used.
    BlockPtr continuation() const override { return _heading; }

private:
    BlockPtr _inner;
    BlockPtr _heading;
};

}  // namespace

BlockPtr continuing(BlockPtr block, BlockPtr heading) {
    // Without a heading there is nothing to add, so the block comes back unwrapped.
    if (!block || !heading) return block;
    return std::make_shared<ContinuingBlock>(std::move(block), std::move(heading));
}

BlockPtr keepWithNext(BlockPtr block) {
    // A block that already keeps with the next is returned as it is, so repeated calls and splits
    // do not pile up wrappers.
    if (!block || block->keepsWithNext()) return block;
    return std::make_shared<KeepWithNextBlock>(std::move(block));
}

// The block must not be null: there is no check here, and the wrapper's methods use it directly.
BlockPtr named(const QString& name, BlockPtr block) {
    return std::make_shared<NamedBlock>(name, std::move(block));
}

}  // namespace qr::layout
