/*
 * Hands the tests the VEXO_SYNC_PEER_PATH text that the build defines.
 */
#include <QString>

namespace vexo::test {

QString syncPeerPath() { return QStringLiteral(VEXO_SYNC_PEER_PATH); }

} // namespace vexo::test
