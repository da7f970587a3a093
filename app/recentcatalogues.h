#pragma once
// The catalogues the window opened last, newest first, kept in the user's settings for
// File > Open Recent: a folder (its absolute path) or a server target as the user typed
// it (a target never holds a password, which the opening refuses). At most
// kRecentCatalogues are kept; opening one again moves it to the front.

#include <QString>
#include <QStringList>

namespace recentcatalogues {

inline constexpr int kRecentCatalogues = 6;

QStringList list();
// Puts catalogue at the front of the list.
void remember(const QString& catalogue);
// Takes catalogue off the list (the user chose to remove one that is gone).
void forget(const QString& catalogue);

}  // namespace recentcatalogues
