#include "uQGTDontCheckIn.h"

#include "settings/uQGTRegFactory.h"
#include "settings/uRegAssoc.h"
#include "settings/uRegOptions.h"
#include "vcl/FileMask.h"

#include <stdexcept>

TQGTDontCheckIn::TQGTDontCheckIn()
{
    const QString text = QGTRegFactory().CreateOptionsSettings()->ReadDontCheckIn();
    for (const QString &line : TRegAssoc::TextToLines(text))
        if (!line.trimmed().isEmpty())
            m_masks << line.trimmed();
}

TQGTDontCheckIn::~TQGTDontCheckIn() = default;

bool TQGTDontCheckIn::IsAllowed(const QString &fileName)
{
    const QString bareName = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    for (const QString &mask : m_masks) {
        try {
            // Masks name files ("vss.qgt", "*.scc"), so the bare name is what
            // they are meant for; a mask written with a folder matches the
            // whole path.
            if (qgt::vcl::matchesMask(bareName, mask) || qgt::vcl::matchesMask(fileName, mask))
                return false;
        } catch (const std::invalid_argument &) {
            // A mask the user mistyped ("[abc") excludes nothing rather than
            // making every file list fail.
        }
    }
    return true;
}
