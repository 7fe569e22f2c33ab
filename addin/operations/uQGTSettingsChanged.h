// The settings-changed notice: after the user changed the add-in's options,
// the options command posts this event to the application, and whoever keeps
// a copy of a setting (the IDE hook's "UseEI") reads it again. It plays the
// part of the settings-changed window message (number 26) of the IDE this
// add-in was made for, and has a fixed number so that anyone in the process
// can send it.
#pragma once

#include <QEvent>

constexpr QEvent::Type kSettingsChangedEvent = QEvent::Type(QEvent::User + 26);

// Posts the notice to the application; it arrives from the event loop.
void PostSettingsChanged();
