// The meetings section with nothing recorded: a large microphone, what recording does and
// where the transcription service is set up. Centred, at most 440 pixels wide.
#pragma once

#include <QWidget>

namespace vexo {

class MeetingsEmpty : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 440;
    explicit MeetingsEmpty(QWidget *parent = nullptr);
};

} // namespace vexo
