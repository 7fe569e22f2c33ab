// reg add and reg delete.
#include "RegToolCommon.h"

#include "HiveStore.h"

#include <cctype>
#include <optional>

namespace qgt::reg::tool {

using detail::HiveKey;
using detail::HiveStore;
using detail::HiveValue;

namespace {

// "0x" data is read as unsigned hex, other data as signed decimal; the accepted range spans both
// int32 and uint32, and the cast keeps the 32-bit pattern, e.g. "4294967294" gives 0xFFFFFFFE,
// stored as -2.
qint32 parseDword(const QString &data)
{
    bool ok = false;
    qint64 number = 0;
    if (data.startsWith(QLatin1StringView("0x"), Qt::CaseInsensitive))
        number = qint64(data.mid(2).toULongLong(&ok, 16));
    else
        number = data.toLongLong(&ok, 10);
    if (!ok || number < qint64(INT32_MIN) || number > qint64(UINT32_MAX))
        throw Failure{QStringLiteral("Invalid REG_DWORD data \"%1\": give a number from -2147483648 to 4294967295, "
                                     "or 0x0 to 0xffffffff.")
                          .arg(data)};
    return qint32(quint32(number));
}

QByteArray parseBinary(const QString &data)
{
    const QByteArray digits = data.toLatin1();
    // An empty string passes and yields an empty value; "0A1BFF" yields three bytes.
    bool valid = digits.size() % 2 == 0 && data.size() == digits.size();
    for (char c : digits)
        valid = valid && std::isxdigit(static_cast<unsigned char>(c));
    if (!valid)
        throw Failure{QStringLiteral("Invalid REG_BINARY data \"%1\": give an even number of hex digits, "
                                     "like 0A1BFF.")
                          .arg(data)};
    return QByteArray::fromHex(digits);
}

HiveValue valueFromOptions(const Options &options)
{
    HiveValue value;
    value.name = selectedValueName(options);
    detail::checkValueName(value.name);
    // Without /t the value is REG_SZ; the type is upper-cased, so "reg_sz" is accepted.
    const QString type = options.has("t") ? options.type.toUpper() : QStringLiteral("REG_SZ");
    if (type == u"REG_SZ") {
        value.type = ValueType::String;
        value.text = options.data;
    } else if (type == u"REG_DWORD") {
        value.type = ValueType::Integer;
        // REG_DWORD without /d stores 0.
        value.number = options.has("d") ? parseDword(options.data) : 0;
    } else if (type == u"REG_BINARY") {
        value.type = ValueType::Binary;
        value.bytes = parseBinary(options.data);
    } else {
        throw Failure{
            QStringLiteral("Unsupported type \"%1\": use REG_SZ, REG_DWORD or REG_BINARY.").arg(options.type)};
    }
    return value;
}

} // namespace

void runAdd(const Options &options, Io &io)
{
    const KeyArgument key = parseKey(options.positional[0]);
    // Key and value names are checked before the hive is touched, so bad input never writes the
    // file.
    detail::checkKeyPath(key.segments);
    // Without /v or /ve, /t or /d set the unnamed value, as the Windows tool does.
    const bool setsValue = options.has("v") || options.has("ve") || options.has("t") || options.has("d");
    std::optional<HiveValue> value;
    if (setsValue)
        value = valueFromOptions(options);
    HiveStore::instance().write(detail::hiveFilePath(key.hive), key.hive, [&](HiveKey &root) {
        const bool existed = root.findPath(key.segments) != nullptr;
        HiveKey &k = root.ensurePath(key.segments);
        const bool valueChanged = value && k.setValue(*value);
        // The file is rewritten only if the key is new or setValue reports a change, so repeating
        // the same add leaves the file unchanged.
        return !existed || valueChanged;
    });
    io.out << doneText << '\n';
}

// ---- delete ----

void runDelete(const Options &options, Io &io)
{
    const KeyArgument key = parseKey(options.positional[0]);
    const bool wholeKey = !options.has("v") && !options.has("ve") && !options.has("va");
    if (wholeKey && key.segments.isEmpty())
        throw Failure{QStringLiteral("A whole hive cannot be deleted; name a key below %1.").arg(key.text)};
    bool found = false;
    HiveStore::instance().write(detail::hiveFilePath(key.hive), key.hive, [&](HiveKey &root) {
        if (wholeKey) {
            // The parent is found from all segments but the last, and the last one is removed from
            // it.
            HiveKey *parent = root.findPath(key.segments.mid(0, key.segments.size() - 1));
            found = parent && parent->removeChild(key.segments.constLast());
            return found;
        }
        HiveKey *k = root.findPath(key.segments);
        found = k != nullptr;
        if (!k)
            return false;
        // /va succeeds on any existing key, even one without values; in that case nothing is
        // written.
        if (options.has("va"))
            return k->clearValues();
        found = k->removeValue(selectedValueName(options));
        return found;
    });
    // Checked after write returns: the lambda returned false, so nothing was written before the
    // failure is raised.
    if (!found)
        throw Failure{notFoundText};
    io.out << doneText << '\n';
}

} // namespace qgt::reg::tool
