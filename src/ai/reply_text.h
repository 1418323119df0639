// A model's reply split into its reasoning and its answer: think sections (closed or left open)
// and the channel form some local models write move into the reasoning.
#pragma once

#include <QString>
#include <optional>

namespace vexo {

struct ReplyText {
    QString reasoning; // trimmed
    QString answer;    // trimmed

    bool hasReasoning() const { return !reasoning.trimmed().isEmpty(); }

    // Never fails: any text gives a result, an empty one an empty reasoning and answer.
    static ReplyText split(const QString &text);
    // For a service that also reports reasoning apart: that reasoning comes first, then a blank
    // line and whatever the content itself held.
    static ReplyText from(const QString &content, const std::optional<QString> &providerReasoning);
};

} // namespace vexo
