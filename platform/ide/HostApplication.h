// The IDE's application: exceptions escaping an event handler go to the
// shared application object's exception event (which an add-in may have
// taken over) instead of ending the program.
#pragma once

#include <QApplication>

namespace qgt::ide {

class HostApplication : public QApplication {
    Q_OBJECT
public:
    HostApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace qgt::ide
