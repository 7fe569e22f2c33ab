// reg query: the Windows tool's listing of keys and values.
#include "RegToolCommon.h"

namespace qgt::reg::tool {

using detail::HiveKey;
using detail::HiveValue;

namespace {

void appendKeyBlock(QString &text, const HiveKey &key, const QString &path, bool recurse)
{
    text += path + u'\n';
    for (const HiveValue &value : key.values())
        text += valueLine(value);
    text += u'\n';
    for (const auto &child : key.children()) {
        const QString childPath = path + u'\\' + child->name();
        if (recurse)
            appendKeyBlock(text, *child, childPath, true);
        else
            text += childPath + u'\n';
    }
}

// /v with /s: every key of the tree holding the value, then a count.
int appendValueSearch(QString &text, const HiveKey &key, const QString &path, const QString &name)
{
    int matches = 0;
    if (const HiveValue *value = key.value(name)) {
        text += path + u'\n' + valueLine(*value) + u'\n';
        ++matches;
    }
    for (const auto &child : key.children())
        matches += appendValueSearch(text, *child, path + u'\\' + child->name(), name);
    return matches;
}

} // namespace

void runQuery(const Options &options, Io &io)
{
    const KeyArgument key = parseKey(options.positional[0]);
    const bool oneValue = options.has("v") || options.has("ve");
    QString text = QStringLiteral("\n");
    bool valueFound = true;
    readKey(key, [&](const HiveKey &k) {
        if (!oneValue) {
            appendKeyBlock(text, k, key.text, options.has("s"));
            return;
        }
        const QString name = selectedValueName(options);
        if (options.has("s")) {
            const int matches = appendValueSearch(text, k, key.text, name);
            valueFound = matches > 0;
            text += QStringLiteral("End of search: %1 match(es) found.\n").arg(matches);
            return;
        }
        const HiveValue *value = k.value(name);
        valueFound = value != nullptr;
        if (value)
            text += key.text + u'\n' + valueLine(*value) + u'\n';
    });
    if (!valueFound)
        throw Failure{notFoundText};
    io.out << text;
}

} // namespace qgt::reg::tool
