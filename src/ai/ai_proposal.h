// A record the model drafted, held in memory until the user approves or discards it. The review
// card lists the pending drafts of a session (AssistantSession::pending) with `summary` and
// `detail`, shows `problem()` (or the sentence `check()` gives) on a draft that cannot be
// written as shown and offers no approval for it, and approves with `apply()`.
//
// Kinds and their payload keys, as the model sent them:
//  - "todo": title, due, priority, project (the matched name), projectId, on_dashboard;
//  - "note": title, body;  "journal": text, day;  "event": title, start, all_day, location, notes;
//  - "record": section, values (column name → value);
//  - "update": section, id, values, and label (the to-do's title) when update_todo made it.
#pragma once

#include "ai/ai_types.h"

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

class AiProposal : public std::enable_shared_from_this<AiProposal> {
public:
    // A new draft, neither approved nor discarded.
    static std::shared_ptr<AiProposal> create(QString kind, Json payload);

    const QString &kind() const { return m_kind; }
    const Json &payload() const { return m_payload; }
    bool approved() const { return m_approved; }
    bool discarded() const { return m_discarded; }
    bool isPending() const { return !m_approved && !m_discarded; }
    // Takes a pending draft off the card; nothing is written.
    void discard();

    // The draft's one-line title and the second line of its row (possibly empty).
    QString summary() const;
    QString detail() const;

    // Why the draft cannot be written as the card shows it, judged from the payload alone: a due
    // date, start or day that does not read as one, a priority this app does not have. None
    // for record and update drafts, which `check` judges against the database.
    std::optional<QString> problem() const;
    // `problem()`, or for record and update drafts the sentence with which the write would be
    // refused now (a field or project that no longer exists, a value that cannot be read).
    QCoro::Task<std::optional<QString>> check();

    // Writes a pending draft through the store, then marks it approved; the store's change
    // counters advance, so open views reload. Throws PortalWriteError with a sentence for the
    // user when the draft cannot be written as shown, and when a change finds that its record
    // no longer exists (nothing is written then and the draft stays pending); database errors
    // pass on. Does nothing for a draft that is not pending or is being applied already. The
    // draft stays alive until the write has finished, whoever else lets go of it.
    //
    // The records' own rules hold: a to-do whose project was deleted since it was drafted is
    // saved without the project; a repeating to-do marked done moves to its next date, as a
    // tick does.
    QCoro::Task<> apply();
    // The sentence of the last approval that failed; "" once it was saved.
    const QString &failure() const { return m_failure; }

    // Parts of the lines above.
    static QString _sectionName(const Json &payload);
    static QString _recordLabel(const Json &payload);
    static QString _fieldSummary(const Json &payload);
    static QString _firstLine(const Json &value);

private:
    AiProposal(QString kind, Json payload);
    QCoro::Task<> write();

    QString m_kind;
    Json m_payload;
    bool m_approved = false;
    bool m_discarded = false;
    bool m_applying = false;
    QString m_failure;
};

using AiProposalPtr = std::shared_ptr<AiProposal>;

} // namespace vexo
