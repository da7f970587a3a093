#pragma once
// The dialog that saves a search under a name ("Save Search"): the name, and whether
// it is the team's (seen by everyone in the catalogue) or the user's own. A name
// taken asks before replacing; a save that fails says why and keeps the dialog open
// with what was typed. Object names for the driver: "SaveSearch", its field
// "SearchName", the check box "ForTheTeam", the buttons "Save" and "Cancel".
// The dialog is window-modal and does not block the event loop.

#include <QString>
#include <functional>

#include "host/searches/searchtables.h"

class QWidget;

// Opens the dialog over parent for the search given; saved runs after a save.
void askToSaveSearch(QWidget* parent, host::SearchKind kind, const QString& text, const QString& suggestedName = {},
                     std::function<void()> saved = {});

// Saves, asking through the message sink ("Replace" or "Cancel") when the name is
// taken; false with the reason in *failure (empty when the user chose not to
// replace).
bool saveSearchAsking(host::SearchKind kind, const QString& text, const QString& name, bool team, QString* failure);
