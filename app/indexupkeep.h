#pragma once
// What the window does about the full-text index when a catalogue opens: an index
// found damaged or outdated (a table put back from a copy) is built again, and one
// far behind (changes made while no one searched) is brought up to date, each with
// a progress box that can stop it; what was done, or why it could not be, is said on
// the status line. An index never built is left to the first Find Anywhere, which
// builds it with the same progress box.

#include <QString>

class QWidget;

void upkeepSearchIndex(QWidget* window);

// Before a search: the index built or brought up to date as above, an index never
// built too (its first build can take a minute on a large catalogue). False with
// the reason when it could not be, or the user stopped it.
bool readySearchIndex(QWidget* parent, QString* failure);
