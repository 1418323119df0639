// The chips of the documents attached to the next question: a "Reading…" chip while files are
// read, then one chip per document with its size, or its note when it could not be read. A chip
// removed takes only its own widget away; the others stay as they are.
#pragma once

#include "ai/doc_text.h"

#include <QWidget>

namespace vexo {

class FlowLayout;

class AttachmentsStrip : public QWidget {
    Q_OBJECT
public:
    explicit AttachmentsStrip(QWidget *parent = nullptr);
    void setChips(const QList<DocExtract> &attached, bool reading);
    // The chips' labels in order, "Reading…" first while reading.
    QStringList labels() const;

Q_SIGNALS:
    void removeRequested(int index);

private:
    void rebuild(const QList<DocExtract> &attached, bool reading);
    FlowLayout *m_flow;
    QList<QWidget *> m_chips; // one per document shown, in order
    QStringList m_shown;      // what each of them shows
    bool m_reading = false;
};

} // namespace vexo
