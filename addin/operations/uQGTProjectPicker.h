// IQGTProjectPicker: lets the user pick a project of a database while an
// operation runs (Add, for a file whose parent project cannot be derived
// from its folder). The add-project dialog answers it; operations reach it
// through the operations' factory and never name a window.
#pragma once

#include <QString>
#include <memory>

class IVSSDatabase;
class TQGTProject;

class IQGTProjectPicker {
public:
    virtual ~IQGTProjectPicker() = default;

    // Shows the projects of `database` under the caption `title`; the
    // project the user confirms is stored in `binding` (not owned). True
    // when the user confirmed one.
    virtual bool PickProject(const QString &title, const std::shared_ptr<IVSSDatabase> &database,
                             TQGTProject *binding) = 0;
};
