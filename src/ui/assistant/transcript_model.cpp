/*
 * Keeps the transcript's rows in step with a conversation while replacing as few of them as it
 * can. sync builds the wanted rows, keeps the leading ones that match and replaces the rest;
 * setThinking adds or drops one extra row, which sits last. The times stored in rows come from the
 * model's one clock, and animating weighs them against it to tell whether something still moves.
 */
#include "ui/assistant/transcript_model.h"

#include "ui/assistant/assistant_text.h"

namespace vexo {

// The clock starts here because a QElapsedTimer that was never started gives no defined elapsed
// time.
TranscriptModel::TranscriptModel(QObject *parent) : QAbstractListModel(parent) { m_clock.start(); }

int TranscriptModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant TranscriptModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TranscriptRow &r = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return r.kind == TranscriptRow::thinking ? m_status : r.text;
    return {};
}

int TranscriptModel::messageRows() const
{
    return int(m_rows.size()) - (!m_rows.isEmpty() && m_rows.last().kind == TranscriptRow::thinking ? 1 : 0);
}

void TranscriptModel::sync(const QList<AiMessage> &history, const QHash<qsizetype, QString> &answers, bool animate)
{
    QList<TranscriptRow> wanted;
    for (qsizetype i = 0; i < history.size(); ++i) {
        const AiMessage &m = history.at(i);
        if (isShownMessage(m)) {
            TranscriptRow r;
            r.key = i;
            r.user = m.role() == AiRole::user;
            r.text = assistantDisplayText(m);
            if (!r.user)
                r.reasoning = reasoningShown(m.reasoning());
            wanted << r;
        }
        const auto answer = answers.constFind(i);
        if (answer != answers.constEnd() && !answer->trimmed().isEmpty()) {
            TranscriptRow r;
            // Answers count down from -2, so message 0 gives -2 and message 3 gives -5: they never
            // meet a history index or the thinking row's -1.
            r.key = -2 - i;
            r.text = *answer;
            wanted << r;
        }
    }
    // Rows that stay keep their state; the rest go and the new ones come in at the end.
    const int shown = messageRows();
    int same = 0;
    // Only a matching run from the start is kept. If keys 0, 1, 3 are shown and the text of 1 has
    // changed, same stops at 1, and rows 1 and 2 are removed and made anew, with their reasoning
    // folded again.
    while (same < shown && same < wanted.size() && m_rows[same].key == wanted[same].key &&
           m_rows[same].text == wanted[same].text && m_rows[same].reasoning == wanted[same].reasoning)
        ++same;
    if (same < shown) {
        beginRemoveRows({}, same, shown - 1);
        m_rows.remove(same, shown - same);
        endRemoveRows();
    }
    if (same < wanted.size()) {
        const qint64 t = now();
        beginInsertRows({}, same, int(wanted.size()) - 1);
        for (qsizetype i = same; i < wanted.size(); ++i) {
            TranscriptRow r = wanted[i];
            r.appearAt = animate ? t : -1;
            if (r.key == m_revealKey)
                r.revealAt = t;
            // Goes in ahead of the thinking row, which must stay last because messageRows looks
            // for it only there.
            m_rows.insert(i, r);
        }
        endInsertRows();
    }
}

void TranscriptModel::reset()
{
    beginResetModel();
    m_rows.clear();
    // Another chat's keys start from 0 again, so an old reveal key could match one of its replies.
    m_revealKey = -1;
    endResetModel();
}

void TranscriptModel::setThinking(bool on, const QString &status)
{
    const bool has = messageRows() < m_rows.size();
    m_status = status;
    if (on && !has) {
        TranscriptRow r;
        r.kind = TranscriptRow::thinking;
        r.appearAt = now();
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
        m_rows << r;
        endInsertRows();
    } else if (!on && has) {
        beginRemoveRows({}, int(m_rows.size()) - 1, int(m_rows.size()) - 1);
        m_rows.removeLast();
        endRemoveRows();
    } else if (on) {
        const QModelIndex last = index(int(m_rows.size()) - 1);
        emit dataChanged(last, last);
    }
}

void TranscriptModel::setRevealKey(qint64 key)
{
    m_revealKey = key;
    for (int i = 0; i < m_rows.size(); ++i) {
        TranscriptRow &r = m_rows[i];
        // The test for -1 matters because the thinking row has that key and is not a user row, so
        // clearing the reveal would otherwise start one on it.
        const bool reveal = key != -1 && r.key == key && !r.user;
        // A bubble revealed once stays as it is; only a reply shown for the first time reveals.
        if (reveal && r.revealAt < 0) {
            r.revealAt = now();
            emit dataChanged(index(i), index(i));
        }
    }
}

void TranscriptModel::toggleReasoning(int row)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].reasoning.isEmpty())
        return;
    m_rows[row].reasoningOpen = !m_rows[row].reasoningOpen;
    emit dataChanged(index(row), index(row));
}

bool TranscriptModel::animating() const
{
    const qint64 t = now();
    for (const TranscriptRow &r : m_rows) {
        if (r.kind == TranscriptRow::thinking)
            return true;
        // Without the check for -1, a row with no entrance would count as moving while the clock
        // has only just started.
        if (r.appearAt >= 0 && t - r.appearAt < kAppearMs)
            return true;
        if (r.revealAt >= 0 && t - r.revealAt < revealMs(replyPieces(r.text).size()))
            return true;
    }
    return false;
}

} // namespace vexo
