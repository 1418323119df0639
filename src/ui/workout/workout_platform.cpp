/*
 * Holds the one set of callbacks through which the workout section opens links and lets the user
 * choose a picture.
 */
#include "ui/workout/workout_platform.h"

#include "ui/kit/picker_owner.h"

#include <QDesktopServices>
#include <QFileDialog>

namespace vexo::workout_kit {

Platform &platform()
{
    // Built on the first call and handed out by reference, so a callback assigned through it stays
    // in force for later callers.
    static Platform p{[](const QUrl &u) { QDesktopServices::openUrl(u); },
                      [](QWidget *w) {
                          return pickFor(w, [&](QWidget *owner) {
                              return QFileDialog::getOpenFileName(owner, QStringLiteral("Choose a picture"), QString(),
                                                                  QStringLiteral("Images (*.png *.jpg *.jpeg *.webp "
                                                                                 "*.gif *.bmp)"));
                          });
                      }};
    return p;
}

} // namespace vexo::workout_kit
