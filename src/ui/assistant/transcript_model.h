// The rows of the assistant's transcript: the shown messages of a session's history, the reply
// shown for a turn whose answer came in an earlier step, and the thinking row while busy. Rows
// are keyed by their place in the history, which only grows, so a row keeps its state (entrance,
// reveal, folded reasoning) while the transcript follows the conversation.
#pragma once

#include "ai/ai_types.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QHash>
#include <QList>

namespace vexo {

struct TranscriptRow {
    enum Kind { message, thinking };
    Kind kind = message;
    qint64 key = -1; // history index (answers shown for a turn: -2 - index), -1 for thinking
    bool user = false;
    QString text;      // display text
    QString reasoning; // shown reasoning, "" when none
    bool reasoningOpen = false;
    qint64 appearAt = -1; // clock ms when its entrance began; -1: none
    qint64 revealAt = -1; // clock ms when its word reveal began; -1: plain
};

class TranscriptModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TranscriptModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Follows `history` (and the answers shown beside it, by history index of the message they
    // follow). `animate` gives new rows their entrance; a fresh chat is shown without.
    void sync(const QList<AiMessage> &history, const QHash<qsizetype, QString> &answers, bool animate);
    // Empties the transcript for another chat, without entrances.
    void reset();
    void setThinking(bool on, const QString &status);
    // The reply whose words are revealed; -1 for none. Starts its reveal now.
    void setRevealKey(qint64 key);
    qint64 revealKey() const { return m_revealKey; }
    void toggleReasoning(int row);

    const TranscriptRow &row(int i) const { return m_rows.at(i); }
    int messageRows() const; // rows without the thinking row
    QString thinkingLabel() const { return m_status; }
    // Milliseconds of the model's own clock, shared by the animations.
    qint64 now() const { return m_clock.elapsed(); }
    bool animating() const;

private:
    QList<TranscriptRow> m_rows;
    QElapsedTimer m_clock;
    qint64 m_revealKey = -1;
    QString m_status;
};

} // namespace vexo
