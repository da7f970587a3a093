#pragma once
// What the window does about the full-text index when a catalogue opens: an index
// found damaged or outdated (a table put back from a copy) is built again, and one
// far behind (changes made while no one searched) is brought up to date, each with
// a progress box that can stop it; what was done, or why it could not be, is said on
// the status line. An index never built is left to the first Find Anywhere, which
// builds it with its own progress. Nothing here runs in the headless driver.

class QWidget;

void upkeepSearchIndex(QWidget* window);
