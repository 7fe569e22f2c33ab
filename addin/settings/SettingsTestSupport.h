// Shared by the settings tests: fresh singletons, a private registry, and
// direct access to the registry underneath the sections.
#pragma once

#include "core/SingletonTestSupport.h"
#include "core/uQGTGlobals.h"
#include "registry/Registry.h"

class SettingsTest : public FreshSingletonsTest {
protected:
    // This is the key under which the options section stores its values.
    static QString optionsKey() { return QGTGlobals().RegKey + QStringLiteral("\\Options"); }

    // Reads or writes one value straight in the registry.
    static QString rawString(const QString &key, const QString &name, qgt::reg::Hive hive = qgt::reg::Hive::CurrentUser)
    {
        // "<missing>" tells an absent key or value apart from a stored empty string.
        qgt::reg::Registry r(hive);
        if (!r.openKey(key, false) || !r.valueExists(name))
            return QStringLiteral("<missing>");
        return r.readString(name);
    }
    static int rawInteger(const QString &key, const QString &name)
    {
        // This reads only from the current user hive, and -999999 marks an absent key or value.
        qgt::reg::Registry r;
        if (!r.openKey(key, false) || !r.valueExists(name))
            return -999999;
        return r.readInteger(name);
    }
    static bool rawValueExists(const QString &key, const QString &name)
    {
        qgt::reg::Registry r;
        // The key is opened without creating it, so a check leaves no empty key behind.
        return r.openKey(key, false) && r.valueExists(name);
    }
    static void putString(const QString &key, const QString &name, const QString &value,
                          qgt::reg::Hive hive = qgt::reg::Hive::CurrentUser)
    {
        qgt::reg::Registry r(hive);
        // A failed ASSERT_TRUE here returns only from this helper; the calling test carries on
        // with its next statement.
        ASSERT_TRUE(r.openKey(key, true));
        r.writeString(name, value);
    }
    static void putInteger(const QString &key, const QString &name, int value,
                           qgt::reg::Hive hive = qgt::reg::Hive::CurrentUser)
    {
        qgt::reg::Registry r(hive);
        ASSERT_TRUE(r.openKey(key, true));
        r.writeInteger(name, value);
    }
    static bool keyExists(const QString &key, qgt::reg::Hive hive = qgt::reg::Hive::CurrentUser)
    {
        qgt::reg::Registry r(hive);
        // Only this helper and the ones taking a hive can look at the other hives.
        return r.keyExists(key);
    }
};
