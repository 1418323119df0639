// The assistant's 16 tools: the catalog the model is offered, the system prompt of a question,
// and the dispatcher that answers each call in plain text. Read tools answer from the store and
// the read-only queries; draft tools never write, they queue an AiProposal in `drafts`; the two
// navigation tools move the app at once, while a shell is mounted.
#pragma once

#include "ai/ai_proposal.h"
#include "ai/ai_types.h"
#include "core/records/sections.h"

#include <QDateTime>
#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

class PortalTools {
public:
    PortalTools() = default;

    // The 16 tools in the order the model receives them; the same for every request.
    static const QList<AiTool> &catalog();
    // The prompt of one question, for the current local date from one reading of the clock.
    static QString systemPrompt();

    // The answer to one call. Never throws: a failure gives a result marked as an error whose
    // text begins "That call failed: ". The PortalTools must outlive the task.
    QCoro::Task<AiToolResult> run(AiToolCall call);
    QCoro::Task<QString> _dispatch(AiToolCall call);
    // Queues one draft (unless its summary is blank) and gives the answer for the model.
    QString _queue(const QString &kind, Json payload, const QString &what);

    // An ISO-8601 date or date-time ("2026-08-20", "20260820", "2026-08-20T14:30",
    // "2026-08-20 14:30:05.5Z", "…+02:00"): local without a zone, UTC with one. None for a
    // blank, unreadable or impossible value (a 30 February).
    static std::optional<QDateTime> parseWhen(const Json &value);
    static std::optional<QDateTime> parseWhen(const QString &text);
    // An app section by name or label, or through a data section's name, table or alias.
    static std::optional<PortalSection> _screenByName(const QString &text);

    // The conversation's drafts in the order they were queued; only grows.
    QList<AiProposalPtr> drafts;
};

} // namespace vexo
