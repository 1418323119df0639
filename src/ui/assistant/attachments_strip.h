// The chips of the documents attached to the next question: a "Reading…" chip while files are
// read, then one chip per document with its size, or its note when it could not be read.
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
    FlowLayout *m_flow;
};

} // namespace vexo
