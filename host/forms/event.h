#pragma once
// The argument of every handler. A form-level handler receives its own events and
// those passed on for its objects; target() tells them apart.

#include <QString>

namespace host {

class Event {
 public:
  Event() = default;
  explicit Event(QString target) : target_(std::move(target)) {}
  // The name of the object the event was passed on for; "" for the form's own event.
  const QString& target() const { return target_; }
  bool isOwn() const { return target_.isEmpty(); }

 private:
  QString target_;
};

}  // namespace host
