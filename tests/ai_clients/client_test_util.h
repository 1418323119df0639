// Shared by the client tests: sending through a client and reading what the fake server got.
#pragma once

#include "ai/ai_types.h"
#include "core/async.h"
#include "recording_server.h"

#include <QTcpServer>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vexo::test {

inline AiTurn sendTo(AiProvider &p, const QList<AiMessage> &history, const QList<AiTool> &tools = {},
                     AiToolChoice choice = AiToolChoice::automatic, const QString &system = QStringLiteral("Be brief."))
{
    return blockOn(p.send(history, system, tools, choice));
}

// The AiException sentence of a send, or a note of what else happened.
inline QString sendError(AiProvider &p, const QList<AiMessage> &history = {AiMessage::user(QStringLiteral("hi"))})
{
    try {
        sendTo(p, history);
    } catch (const AiException &e) {
        return e.message();
    } catch (const std::exception &) {
        return QStringLiteral("<other exception>");
    }
    return QStringLiteral("<no exception>");
}

inline Json bodyOf(const RecordingServer::Request &r) { return Json::parse(r.body.toStdString()); }

inline std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.push_back(it.key());
    return out;
}

inline Json parse(const char *text) { return Json::parse(text); }

// An assistant reply as `provider` sent it.
inline AiMessage replayed(const char *provider, const QString &text, const char *raw)
{
    return AiMessage::make(AiRole::assistant, text, {}, {}, parse(raw), QString::fromLatin1(provider), {});
}

inline AiTool searchTool()
{
    return AiTool{QStringLiteral("search"), QStringLiteral("Search the records."),
                  parse(R"({"type":"object","properties":{"q":{"type":"string"}},"required":["q"]})")};
}

// An address on which nothing listens.
inline QString deadBase()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace vexo::test
