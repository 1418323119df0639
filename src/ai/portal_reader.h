// How the assistant's reads reach the store: on the store's reader, limited to the data
// sections' tables, each statement stopped after PortalQuery::kTimeLimit and no value over
// PortalQuery::kValueLimit bytes. Shared by the files of PortalQuery.
#pragma once

#include "ai/portal_data.h"
#include "ai/portal_query.h"
#include "core/store_reader.h"

namespace vexo::portal {

inline StoreReader::Limits limits() { return {readableTables(), PortalQuery::kTimeLimit, PortalQuery::kValueLimit}; }

template <typename F>
auto onReader(F fn)
{
    return StoreReader::instance().guarded(limits(), std::move(fn));
}

// Line breaks of any kind become spaces, so one value keeps to one line of the answer.
inline QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

} // namespace vexo::portal
