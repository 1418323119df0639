// The system clipboard for plain text, behind an interface so tests read what was put there.
#pragma once

#include <QString>
#include <memory>

namespace vexo {

class TextClipboard {
public:
    virtual ~TextClipboard() = default;
    virtual void setText(const QString &text) = 0;

    // The process-wide clipboard: the system's unless a test set another.
    static TextClipboard &instance();
    static void setInstance(std::shared_ptr<TextClipboard> clipboard);
};

} // namespace vexo
