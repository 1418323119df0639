// A list model read a page at a time: the view asks for more as it scrolls, the owner reads the
// rows from `onFetch(offset)` on and hands them back, and only one page is asked for at a time.
#pragma once

#include <QAbstractListModel>
#include <functional>

namespace vexo {

class PagedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Asked for the rows from `offset` on.
    std::function<void(int offset)> onFetch;

    bool canFetchMore(const QModelIndex &parent) const override
    {
        return !parent.isValid() && !m_fetching && onFetch && hasMore();
    }
    void fetchMore(const QModelIndex &parent) override
    {
        if (!canFetchMore(parent))
            return;
        m_fetching = true;
        onFetch(loadedRows());
    }

protected:
    // Whether rows remain unread, and how many are read (where the next page starts).
    virtual bool hasMore() const = 0;
    virtual int loadedRows() const = 0;
    // A page arrived, the list was replaced, or a read failed: the next page may be asked for.
    void pageDone() { m_fetching = false; }

private:
    bool m_fetching = false;
};

} // namespace vexo
