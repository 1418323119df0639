/*
 * Puts plain text on the system clipboard through a replaceable process-wide object, created on
 * first use and held in one shared slot.
 */
#include "services/text_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vexo {

namespace {

class SystemClipboard : public TextClipboard {
public:
    void setText(const QString &text) override
    {
        if (QClipboard *c = QGuiApplication::clipboard())
            c->setText(text);
    }
};

std::shared_ptr<TextClipboard> &slot()
{
    static std::shared_ptr<TextClipboard> s;
    return s;
}

} // namespace

TextClipboard &TextClipboard::instance()
{
    if (!slot())
        slot() = std::make_shared<SystemClipboard>();
    return *slot();
}

// A null pointer empties the slot, so the next instance() call makes a system clipboard again.
void TextClipboard::setInstance(std::shared_ptr<TextClipboard> clipboard) { slot() = std::move(clipboard); }

} // namespace vexo
