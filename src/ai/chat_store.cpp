#include "ai/chat_store.h"

#include "ai/portal_data.h"
#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/ops/assistant_ops.h"

#include <QRegularExpression>

namespace vexo {

namespace {

QString dump(const Json &value)
{
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

ops::ChatMessageRow encode(const AiMessage &m)
{
    Json calls = Json::array();
    for (const AiToolCall &c : m.toolCalls()) {
        Json o = Json::object();
        o["id"] = c.id.toStdString();
        o["name"] = c.name.toStdString();
        o["input"] = c.input;
        calls.push_back(std::move(o));
    }
    Json results = Json::array();
    for (const AiToolResult &r : m.toolResults()) {
        Json o = Json::object();
        o["callId"] = r.callId.toStdString();
        o["name"] = r.name.toStdString();
        o["content"] = r.content.toStdString();
        o["isError"] = r.isError;
        results.push_back(std::move(o));
    }
    return {aiRoleName(m.role()),
            m.text(),
            dump(calls),
            dump(results),
            ChatStore::_encodeRaw(m.raw()),
            m.rawProvider().value_or(QString()),
            m.reasoning()};
}

AiMessage decode(const Row &r)
{
    const QString roleName = r.text(u"role");
    const AiRole role = roleName == QLatin1String("user")   ? AiRole::user
                        : roleName == QLatin1String("tool") ? AiRole::tool
                                                            : AiRole::assistant;
    QList<AiToolCall> calls;
    for (const Json &o : ChatStore::_decodeList(r.text(u"calls"))) {
        const Json &input = jsonField(o, "input");
        calls.append({jsonField(o, "id").is_string() ? jsonText(o["id"]) : QString(),
                      jsonField(o, "name").is_string() ? jsonText(o["name"]) : QString(),
                      input.is_object() ? input : Json::object()});
    }
    QList<AiToolResult> results;
    for (const Json &o : ChatStore::_decodeList(r.text(u"results")))
        results.append({jsonField(o, "callId").is_string() ? jsonText(o["callId"]) : QString(),
                        jsonField(o, "name").is_string() ? jsonText(o["name"]) : QString(),
                        jsonField(o, "content").is_string() ? jsonText(o["content"]) : QString(),
                        jsonField(o, "isError") == Json(true)});
    const QString provider = r.text(u"rawProvider");
    return AiMessage::make(role, r.text(u"text"), calls, results, ChatStore::_decodeRaw(r.text(u"raw")),
                           provider.isEmpty() ? std::nullopt : std::optional<QString>(provider), r.text(u"reasoning"));
}

} // namespace

ChatActivity &ChatActivity::instance()
{
    static ChatActivity activity;
    return activity;
}

void ChatActivity::begin(qint64 chatId, const void *owner)
{
    m_owners.insert(chatId, owner);
    Q_EMIT changed(chatId);
}

void ChatActivity::end(qint64 chatId, const void *owner)
{
    if (m_owners.value(chatId) != owner)
        return;
    m_owners.remove(chatId);
    Q_EMIT changed(chatId);
}

QCoro::Task<QList<ChatSummary>> ChatStore::list()
{
    auto job = ops::listChats(AppDb::instance());
    const QList<Row> rows = co_await job;
    QList<ChatSummary> out;
    out.reserve(rows.size());
    for (const Row &r : rows) {
        ChatSummary s;
        s.id = r.integer(u"id");
        s.title = r.text(u"title");
        const auto at = r.optText(u"updatedAt");
        const auto parsed = at ? parseLocalIso(*at) : std::nullopt;
        s.updatedAt = parsed ? *parsed : QDateTime::fromMSecsSinceEpoch(0);
        s.n = r.integer(u"n", 0);
        out.append(s);
    }
    co_return out;
}

QCoro::Task<qint64> ChatStore::create(QString model, QString provider)
{
    const QString now = nowIso();
    co_return co_await ops::insertChat(AppDb::instance(), model, provider, now);
}

QCoro::Task<> ChatStore::save(qint64 chatId, QList<AiMessage> messages, std::optional<qsizetype> from)
{
    const QString title = titleFor(messages);
    const QString now = nowIso();
    // Encoded on the store's worker, only from where the stored messages end.
    const auto encodeFrom = [messages](qsizetype first) {
        QList<ops::ChatMessageRow> rows;
        for (qsizetype i = first; i < messages.size(); ++i)
            rows.append(encode(messages.at(i)));
        return rows;
    };
    auto job = ops::appendChatMessages(AppDb::instance(), chatId, messages.size(), encodeFrom, title, now, from);
    co_await std::move(job);
}

QCoro::Task<QList<AiMessage>> ChatStore::messages(qint64 chatId)
{
    auto job = ops::chatMessageRows(AppDb::instance(), chatId);
    const QList<Row> rows = co_await job;
    QList<AiMessage> out;
    out.reserve(rows.size());
    for (const Row &r : rows)
        out.append(decode(r));
    co_return out;
}

QCoro::Task<> ChatStore::deleteChat(qint64 chatId)
{
    co_await ops::deleteChat(AppDb::instance(), chatId);
    Q_EMIT ChatActivity::instance().deleted(chatId);
}

QCoro::Task<> ChatStore::deleteIfEmpty(qint64 chatId)
{
    auto job = ops::deleteChatIfEmpty(AppDb::instance(), chatId);
    if (co_await job)
        Q_EMIT ChatActivity::instance().deleted(chatId);
}

QString ChatStore::titleFor(const QList<AiMessage> &messages)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    for (const AiMessage &m : messages) {
        if (m.role() != AiRole::user)
            continue;
        QString text = m.text().trimmed();
        text.replace(spaces, QStringLiteral(" "));
        if (text.isEmpty())
            continue;
        if (text.size() <= kTitleLength)
            return text;
        QString cut = cutText(text, kTitleLength);
        while (!cut.isEmpty() && cut.back().isSpace())
            cut.chop(1);
        return cut + QChar(0x2026);
    }
    return {};
}

QString ChatStore::_encodeRaw(const Json &value)
{
    if (value.is_null())
        return {};
    try {
        return QString::fromStdString(value.dump());
    } catch (const Json::exception &) {
        return {};
    }
}

Json ChatStore::_decodeRaw(const QString &value)
{
    if (value.isEmpty())
        return nullptr;
    try {
        return Json::parse(value.toStdString());
    } catch (const Json::exception &) {
        return nullptr;
    }
}

QList<Json> ChatStore::_decodeList(const QString &value)
{
    QList<Json> out;
    if (value.isEmpty())
        return out;
    try {
        const Json list = Json::parse(value.toStdString());
        if (!list.is_array())
            return out;
        for (const Json &e : list)
            if (e.is_object())
                out.append(e);
    } catch (const Json::exception &) {
    }
    return out;
}

} // namespace vexo
