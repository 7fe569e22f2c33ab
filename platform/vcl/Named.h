// Gives a control the design's component name as it is made: tests, the
// form's text and stored settings find controls by these names.
#pragma once

#include <QString>

namespace qgt::vcl {

template <class T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace qgt::vcl
