#include "ui/dashboard/blocks/self_block.h"

#include <QVBoxLayout>

namespace vexo {

SelfBlock::SelfBlock(QStringList reads, QWidget *parent) : QWidget(parent)
{
    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(0, 0, 0, 0);
    m_col->setSpacing(4);
    m_reload = new LiveReload(this, [this](LiveReload::Ticket t) { load(t.generation()); });
    // A name no write uses: only writes that name no tables reach such a block.
    m_reload->watch(reads.isEmpty() ? QStringList{QStringLiteral("(own writes)")} : reads);
}

void SelfBlock::resizeEvent(QResizeEvent *)
{
    if (layoutDependsOnSize() && size() != m_builtFor) {
        m_builtFor = size();
        rebuild();
    }
}

} // namespace vexo
