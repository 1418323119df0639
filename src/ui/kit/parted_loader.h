// A loader made of parts: each part names the tables it reads and fills its share of the reads.
// The loader keeps the reads of its newest load and, after a burst of writes, reads again only
// the parts whose tables the writes touched (and those a load dropped for a newer one left
// unread); the rest it takes from what it kept.
//
//   auto parts = std::make_shared<LoaderParts<PageReads, PageAsk>>(QList<LoaderPart<PageReads, PageAsk>>{
//       {QStringLiteral("notes"), {QStringLiteral("notes")},
//        [](PageReads &r, PageAsk &a, const PartRows &) -> QCoro::Task<> { r.notes = co_await ...; }},
//       ...});
//   ... std::optional<PartsRead<PageReads>> read = co_await readParts(parts, ticket, ask);
//       parts->keep(ticket, *read);
#pragma once

#include "core/store_changes.h"
#include "ui/kit/section_loader.h"

#include <QList>
#include <QSet>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vexo {

// A part as its loader declares it: its name and the tables its own reads read.
struct SectionPart {
    QString name;
    QStringList tables;
};

// A section's loader made of parts: `reads` is every part's tables, and after a write only the
// parts whose tables it touched are read again (tests/ui/kit/loader_tables_test.cpp holds each part
// to the tables it lists).
template <typename Snapshot>
struct PartedLoader : SectionLoader<Snapshot> {
    QList<SectionPart> parts;
};

// Which rows of its table a part reads again: all of them, or only those that writes naming one
// row ("habit_log/7" names row "7") touched.
struct PartRows {
    bool all = true;
    QSet<QString> keys;
    // The keys as row ids ("7" is 7).
    QSet<qint64> ids() const
    {
        QSet<qint64> out;
        for (const QString &k : keys)
            out.insert(k.toLongLong());
        return out;
    }
};

template <typename Reads, typename Ask>
struct LoaderPart {
    QString name;
    QStringList tables;
    // Fills this part's share of `reads`; `ask` is the load's own (the same for each of its parts,
    // so parts may share a read through it).
    std::function<QCoro::Task<>(Reads &reads, Ask &ask, const PartRows &rows)> load;
    // What the part's reads are of (the project shown, the month): it is read again when that
    // differs from the kept load's. None: the same whatever is asked.
    std::function<QVariant(const Ask &)> scope = {};
    // A table whose writes may name one row: after such writes alone the part is handed the rows.
    QString rowTable = {};
};

// One load's reads over the kept ones, and which parts it read anew (bit i: the i-th part).
template <typename Reads>
struct PartsRead {
    Reads reads;
    quint64 parts = 0;
    QList<QVariant> scopes;
};

template <typename Reads, typename Ask>
class LoaderParts {
public:
    using Part = LoaderPart<Reads, Ask>;

    explicit LoaderParts(QList<Part> parts) : m_parts(std::move(parts)), m_pending(m_parts.size()) {}

    const QList<Part> &parts() const { return m_parts; }
    // Every part's tables, in the parts' order.
    QStringList tables() const
    {
        QStringList out;
        for (const Part &p : m_parts)
            out << p.tables;
        return out;
    }
    // The parts as a PartedLoader declares them.
    QList<SectionPart> declared() const
    {
        QList<SectionPart> out;
        for (const Part &p : m_parts)
            out << SectionPart{p.name, p.tables};
        return out;
    }

    // Marks what the writes of `ticket` touched, and what `ask` asks of another scope, as due;
    // with `everything` (or nothing kept yet) every part.
    void note(const LiveReload::Ticket &ticket, const Ask &ask, bool everything)
    {
        for (qsizetype i = 0; i < m_parts.size(); ++i) {
            const Part &p = m_parts.at(i);
            PartRows &due = m_pending[i];
            if (everything || !m_last || ticket.full() || ticket.touched().isEmpty() ||
                (p.scope && p.scope(ask) != m_scopes.value(i))) {
                due.all = true;
                continue;
            }
            for (const QString &t : ticket.touched()) {
                if (!p.rowTable.isEmpty() && t.size() > p.rowTable.size() + 1 && t.startsWith(p.rowTable) &&
                    t.at(p.rowTable.size()) == u'/')
                    due.keys.insert(t.mid(p.rowTable.size() + 1));
                else if (touchesTables({t}, p.tables))
                    due.all = true;
            }
        }
    }

    // The reads to start from and the parts due, with the rows each reads.
    Reads base() const { return m_last.value_or(Reads{}); }
    const QList<PartRows> &pending() const { return m_pending; }

    // Keeps `read` as the last reads when `ticket` is still the newest load: the parts due are
    // then read.
    void keep(const LiveReload::Ticket &ticket, const PartsRead<Reads> &read)
    {
        if (!ticket.current())
            return;
        // The reads replaced may hold the last copies of thousands of rows.
        if (m_last)
            releaseOffUiThread(std::exchange(*m_last, read.reads));
        else
            m_last = read.reads;
        m_scopes = read.scopes;
        for (PartRows &due : m_pending)
            due = PartRows{false, {}};
    }

private:
    QList<Part> m_parts;
    std::optional<Reads> m_last;
    QList<QVariant> m_scopes;
    QList<PartRows> m_pending; // per part: what writes touched since the kept load
};

// Runs the parts in `parts` (bit i: the i-th; ~0 for all) over `reads`, in order, each with all its rows;
// false once `stop` answers true between two of them.
template <typename Reads, typename Ask>
QCoro::Task<bool> readPartsInto(const QList<LoaderPart<Reads, Ask>> &list, quint64 parts, Reads &reads, Ask &ask,
                                std::function<bool()> stop = {})
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!(parts & (quint64(1) << i)))
            continue;
        co_await list.at(i).load(reads, ask, PartRows{});
        if (stop && stop())
            co_return false;
    }
    co_return true;
}

// One load over the kept reads: the parts the writes since touched are read again (every one
// with `everything`). None once `stop` answers true between two parts. Keeping the result is
// the caller's (keep), once it holds all it shows.
template <typename Reads, typename Ask>
QCoro::Task<std::optional<PartsRead<Reads>>> readParts(std::shared_ptr<LoaderParts<Reads, Ask>> parts,
                                                       LiveReload::Ticket ticket, Ask &ask, bool everything = false,
                                                       std::function<bool()> stop = {})
{
    parts->note(ticket, ask, everything);
    PartsRead<Reads> out;
    out.reads = parts->base();
    const QList<PartRows> due = parts->pending();
    const auto &list = parts->parts();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const LoaderPart<Reads, Ask> &p = list.at(i);
        out.scopes << (p.scope ? p.scope(ask) : QVariant());
        if (!due.at(i).all && due.at(i).keys.isEmpty())
            continue;
        out.parts |= quint64(1) << i;
        co_await p.load(out.reads, ask, due.at(i));
        if (stop && stop())
            co_return std::nullopt;
    }
    co_return out;
}

// A loader of one part that reads its whole snapshot, or again only the rows that writes named
// (its `rowTable`): its reads are that snapshot and it asks nothing of a scope.
template <typename Stored>
struct OnePartReads {
    Stored snapshot = {};
};
struct NoAsk {};
template <typename Stored>
using OnePartLoader = LoaderParts<OnePartReads<Stored>, NoAsk>;

// One load of the single part, kept when it is still the newest.
template <typename Stored>
QCoro::Task<Stored> readOnePart(std::shared_ptr<OnePartLoader<Stored>> parts, LiveReload::Ticket ticket)
{
    NoAsk ask;
    std::optional<PartsRead<OnePartReads<Stored>>> read = co_await readParts(parts, ticket, ask);
    parts->keep(ticket, *read);
    co_return read->reads.snapshot;
}

} // namespace vexo
