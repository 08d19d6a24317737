/*
 * Holds the process-wide login state and the helpers the data code shares: rounding and parsing of
 * amounts, record code generation, existence and right checks, notices and the password scrambler.
 * A login builds a LoginState with ReadLoginState, which reads the company record and the settings
 * through their stores, and SetLoginState then copies it into the g-variables. The code helpers
 * query through fm_DM, so they need a data module, and report a failed read through
 * ShowReadFailure, which goes to the notice hook or to the log. ParseDecimal and AmountFits both
 * rest on RoundFloat.
 */
#include "Global.h"

#include "CompanyStore.h"
#include "DM.h"
#include "SettingsStore.h"
#include "UserStore.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cmath>
#include <cstdio>
#include <cstdlib>

// CurrentLoginState and SetLoginState leave gServerName and gKeepAlive alone; only ClearLoginState
// resets them with the rest.
bool gIsAdmin = false;
QString gUserID;
QString gUserCode;
QString gUserName;
QString gCompanyName;
QString gCompanyAddress;
QString gCompanyPhone;
QString gCompanyFax;
QString gDBName;
QString gServerName;
int gQueryMonths = 0;
bool gKeepAlive = false;
const QString gDefaultCompanyCaption = QStringLiteral("Norvale 销售送货开单软件  技术支持电话: 400-000-0000");

void ClearLoginState()
{
    gIsAdmin = false;
    gUserID.clear();
    gUserCode.clear();
    gUserName.clear();
    gCompanyName.clear();
    gCompanyAddress.clear();
    gCompanyPhone.clear();
    gCompanyFax.clear();
    gDBName.clear();
    gServerName.clear();
    gQueryMonths = 0;
    gKeepAlive = false;
}

LoginState CurrentLoginState()
{
    LoginState s;
    s.IsAdmin = gIsAdmin;
    s.UserID = gUserID;
    s.UserCode = gUserCode;
    s.UserName = gUserName;
    s.CompanyName = gCompanyName;
    s.CompanyAddress = gCompanyAddress;
    s.CompanyPhone = gCompanyPhone;
    s.CompanyFax = gCompanyFax;
    s.DBName = gDBName;
    s.QueryMonths = gQueryMonths;
    return s;
}

void SetLoginState(const LoginState &State)
{
    gIsAdmin = State.IsAdmin;
    gUserID = State.UserID;
    gUserCode = State.UserCode;
    gUserName = State.UserName;
    gCompanyName = State.CompanyName;
    gCompanyAddress = State.CompanyAddress;
    gCompanyPhone = State.CompanyPhone;
    gCompanyFax = State.CompanyFax;
    gDBName = State.DBName;
    gQueryMonths = State.QueryMonths;
}

bool ReadLoginState(const DbResult &User, LoginState *State, QString *error)
{
    // Works on a copy and writes *State back only at the end, so a failed read returns false with
    // *State as it was.
    LoginState s = *State;
    s.IsAdmin = User.integer(0, QStringLiteral("bAdmin")) != 0;
    s.UserID = User.text(0, QStringLiteral("autoid"));
    s.UserCode = User.text(0, QStringLiteral("OptCode"));
    s.UserName = User.text(0, QStringLiteral("OptName"));

    DbResult r = CompanyStore::Record();
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    s.CompanyPhone = r.text(0, QStringLiteral("Phone"));
    s.CompanyFax = r.text(0, QStringLiteral("fax"));
    s.CompanyAddress = r.text(0, QStringLiteral("address"));
    // A non-blank company name already in *State is kept; the record's name fills only an empty or
    // all-space one.
    if (s.CompanyName.trimmed().isEmpty())
        s.CompanyName = r.text(0, QStringLiteral("name"));

    r = SettingsStore::All();
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    // Only the settings row with AutoID 15 sets the period; if several match the last wins, a
    // SetValue that is not a whole number gives 1, and with no such row QueryMonths keeps its
    // value from *State.
    for (int i = 0; i < r.size(); ++i) {
        if (r.integer(i, QStringLiteral("AutoID")) != 15)
            continue;
        bool ok = false;
        const int months = r.text(i, QStringLiteral("SetValue")).toInt(&ok);
        s.QueryMonths = ok ? months : 1;
    }
    *State = s;
    return true;
}

namespace {
NoticeHook noticeHook = nullptr;
}

void SetNoticeHook(NoticeHook hook)
{
    noticeHook = hook;
}

void ShowNotice(const QString &text)
{
    if (noticeHook)
        noticeHook(text);
    else
        qWarning("%s", qUtf8Printable(text));
}

void ShowReadFailure(const QString &dbError)
{
    ShowNotice(ReadFailureText + QStringLiteral("\r\r") + dbError);
}

// ---------------------------------------------------------------------------------------------

double RoundFloat(int Digits, double Value)
{
    // NaN and infinities pass through unchanged; a negative Digits counts as 0.
    if (!std::isfinite(Value))
        return Value;
    if (Digits < 0)
        Digits = 0;
    // Most values are already held at Digits places (amounts read back, sums of cents): a value
    // that is the double nearest a decimal of at most 15 significant digits with Digits places
    // reads back through 15 digits as that decimal and is its own rounding.
    if (Digits <= 8) {
        static const double Scale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
        // Scales to whole units and rounds; if dividing back gives Value exactly, Value already
        // has at most Digits places. The 1e15 bound keeps k an exact integer, and k == 0 returns
        // +0 for -0. Example: 1.25 at Digits 2 gives k 125 and 125/100 == 1.25, so 1.25 is
        // returned; 2.675 gives 267 and 2.67, which differs, so the digit path runs.
        const double k = std::nearbyint(Value * Scale[Digits]);
        if (std::fabs(k) < 1e15 && k / Scale[Digits] == Value)
            return k == 0 ? 0.0 : Value;
    }
    // 15 significant digits remove the binary representation error: 2.675 is held just below
    // 2.675 and is written back as exactly "2.67500000000000".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(Value));
    // buf: d.ddddddddddddddde[+-]XX
    QByteArray digits;
    digits += buf[0];
    digits += QByteArray(buf + 2, 14);
    const int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // value = 0.<digits> * 10^(exp+1); keep (exp + 1 + Digits) digits.
    const int keep = exp + 1 + Digits;
    // Value is below 10^-(Digits+1), too small to reach even the rounding digit: 0.0004 at Digits
    // 2 has exp -4 and keep -1.
    if (keep < 0)
        return 0.0;
    QByteArray kept = digits.left(keep);
    while (kept.size() < keep)
        kept += '0';
    const bool roundUp = keep < digits.size() && digits[keep] >= '5';
    if (roundUp) {
        int i = kept.size() - 1;
        // Trailing 9s become 0 and carry into the next digit; a carry out of every digit prepends
        // 1, as when 0.005 at Digits 2 has keep 0, an empty kept and a first digit of 5.
        while (i >= 0 && kept[i] == '9') {
            kept[i] = '0';
            --i;
        }
        if (i >= 0)
            kept[i] = char(kept[i] + 1);
        else
            kept.prepend('1');
    }
    // Reached when keep is 0 and the first digit is below 5, e.g. 0.004 at Digits 2.
    if (kept.isEmpty())
        return 0.0;
    // kept holds the value times 10^Digits as whole digits.
    QByteArray text = kept;
    if (Digits > 0) {
        // Leading zeros give at least one digit before the point: kept 1 at Digits 2 becomes 001,
        // then 0.01.
        while (text.size() <= Digits)
            text.prepend('0');
        text.insert(text.size() - Digits, '.');
    }
    double result = std::strtod(text.constData(), nullptr);
    // Rounding worked on the magnitude; the sign comes back only after the zero check, so a
    // negative that rounds to nothing still gives +0.
    if (result == 0.0)
        return 0.0; // never -0
    return Value < 0 ? -result : result;
}

// *Value is 0 on every result but DecimalOk; only one point is accepted, and any other character,
// a second point included, gives DecimalNotNumber.
DecimalCheck ParseDecimal(const QString &Text, int Scale, bool Exact, double *Value)
{
    *Value = 0;
    const QString t = Text.trimmed();
    if (t.isEmpty())
        return DecimalEmpty;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+'))
        ++i;
    QString whole, fraction;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.') && !point) {
            point = true;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            (point ? fraction : whole) += c;
        } else {
            return DecimalNotNumber;
        }
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return DecimalNotNumber;
    // Leading zeros of the whole part and trailing zeros of the fraction do not count: 0012.3400
    // at Scale 2 has whole 12 and decimals 34, and passes even with Exact.
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    QString decimals = fraction;
    while (decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    if (Exact && decimals.size() > Scale)
        return DecimalOutOfRange;
    QString kept = decimals.left(Scale);
    int significant = whole.size() + kept.size();
    // With no whole part the zeros right after the point are not significant: 0.0012 at Scale 4
    // counts 2 digits.
    if (whole.isEmpty()) {
        while (kept.startsWith(QLatin1Char('0')))
            kept.remove(0, 1);
        significant = kept.size();
    }
    if (whole.size() > 18 - Scale || significant > 15)
        return DecimalOutOfRange;
    const QString plain = (t[0] == QLatin1Char('-') ? QStringLiteral("-") : QString())
        + (whole.isEmpty() ? QStringLiteral("0") : whole) + QLatin1Char('.') + (fraction.isEmpty() ? QStringLiteral("0") : fraction);
    const double v = RoundFloat(Scale, plain.toDouble());
    if (!AmountFits(v, Scale))
        return DecimalOutOfRange;
    *Value = v;
    return DecimalOk;
}

bool AmountFits(double Value, int Scale)
{
    // Rounds before comparing, so a value that rounds up to the bound fails; at Scale 2 the bound
    // is 10^16.
    return std::isfinite(Value) && std::fabs(RoundFloat(Scale, Value)) < std::pow(10.0, 18 - Scale);
}

// ---------------------------------------------------------------------------------------------

namespace {
// Each name is checked with SqlDialect::isIdentifier before being pasted into SQL text; the first
// that fails is named in *error.
bool namesOk(std::initializer_list<QString> names, QString *error)
{
    for (const QString &n : names)
        if (!SqlDialect::isIdentifier(n)) {
            *error = QStringLiteral("无效的名称: %1").arg(n);
            return false;
        }
    return true;
}

bool isAsciiAlnum(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
}

// Example: A-09 gives A-10, as the 9 wraps to 0 and carries, the hyphen is passed over and the 0
// becomes 1; Z9 wraps every character and gives empty.
QString NextCodeAfter(const QString &code)
{
    QString s = code.trimmed();
    if (s.isEmpty())
        return QString();
    bool seen = false;
    // Walk characters from the right; a Chinese character is one "other" character, never bytes.
    for (int i = s.size() - 1; i >= 0; --i) {
        const QChar c = s[i];
        if (c == QLatin1Char('-'))
            continue;
        // A character that is not an ASCII letter or digit at the right end, before any has been
        // counted, makes the code uncountable (AB# gives empty); once a carry has started such
        // characters are passed over.
        if (!isAsciiAlnum(c)) {
            if (!seen)
                return QString();
            continue;
        }
        if (c == QLatin1Char('9')) {
            s[i] = QLatin1Char('0');
        } else if (c == QLatin1Char('z')) {
            s[i] = QLatin1Char('a');
        } else if (c == QLatin1Char('Z')) {
            s[i] = QLatin1Char('A');
        } else {
            s[i] = QChar(c.unicode() + 1);
            return s;
        }
        seen = true;
    }
    return QString(); // every letter and digit wrapped
}

QString NextCode(const QString &Table, const QString &Field, const QString &OrderField,
                 const QString &Cond, const QVariantList &CondArgs)
{
    QString error;
    if (!namesOk({Table, Field, OrderField}, &error)) {
        ShowReadFailure(error);
        return QString();
    }
    // The names go in as text after the check; Cond is appended as given, with its placeholders
    // bound from CondArgs. No row gives empty without a notice.
    const DbResult r = fm_DM->query(QStringLiteral("SELECT %1 FROM %2 WHERE 1=1 %3 ORDER BY %4 DESC LIMIT 1")
                                        .arg(Field, Table, Cond, OrderField),
                                    CondArgs);
    if (!r.ok) {
        ShowReadFailure(r.error);
        return QString();
    }
    if (r.isEmpty())
        return QString();
    return NextCodeAfter(r.text(0, Field));
}

QString GetChildCode(const QString &Table, const QString &Field, const QString &ParentID, int Width)
{
    QString error;
    if (!namesOk({Table, Field}, &error)) {
        ShowReadFailure(error);
        return QString();
    }
    if (Width < 1)
        Width = 1;
    // A numeric ParentID is bound as an integer, any other as trimmed text, for both the autoid
    // and the pid lookup.
    bool numeric = false;
    const qint64 pid = ParentID.trimmed().toLongLong(&numeric);
    const QVariant pidArg = numeric ? QVariant(pid) : QVariant(ParentID.trimmed());

    DbResult r = fm_DM->query(QStringLiteral("SELECT %1 FROM %2 WHERE autoid=?").arg(Field, Table), {pidArg});
    if (!r.ok) {
        ShowReadFailure(r.error);
        return QString();
    }
    // A ParentID with no row gives an empty prefix, so the code is the sibling number alone.
    const QString parentCode = r.isEmpty() ? QString() : r.text(0, Field);

    r = fm_DM->query(QStringLiteral("SELECT %1 FROM %2 WHERE pid=?").arg(Field, Table), {pidArg});
    if (!r.ok) {
        ShowReadFailure(r.error);
        return QString();
    }
    qint64 maxNo = 0;
    // Only codes whose last Width characters parse as a number count toward the greatest.
    for (int i = 0; i < r.size(); ++i) {
        const QString id = r.text(i, Field);
        bool ok = false;
        const qint64 n = id.right(Width).toLongLong(&ok);
        if (ok && id.right(Width).size() == Width && n > maxNo)
            maxNo = n;
    }
    // limit is 10^Width, but the loop stops once it reaches 2^50, so any Width over 15 gives
    // 10^16; Width 3 allows 1 to 999.
    qint64 limit = 1;
    for (int i = 0; i < Width && limit < (qint64(1) << 50); ++i)
        limit *= 10;

    // Looks the id up in the whole table, not just among siblings; a failed read shows the notice,
    // sets *failed and counts as taken so the loops stop.
    auto taken = [&](const QString &id, bool *failed) {
        const DbResult e = fm_DM->query(QStringLiteral("SELECT 1 FROM %1 WHERE %2=?").arg(Table, Field), {id});
        if (!e.ok) {
            ShowReadFailure(e.error);
            *failed = true;
            return true;
        }
        return !e.isEmpty();
    };
    // Example: parent code 01 and Width 3 turn 7 into 01007.
    auto make = [&](qint64 n) { return parentCode + QString::number(n).rightJustified(Width, QLatin1Char('0')); };

    bool failed = false;
    // The next number after the greatest, skipping any that another row already holds...
    for (qint64 n = maxNo + 1; n < limit; ++n) {
        const QString id = make(n);
        if (!taken(id, &failed))
            return id;
        if (failed)
            return QString();
    }
    // ...and once the numbers run out, the lowest one still free.
    for (qint64 n = 1; n <= maxNo && n < limit; ++n) {
        const QString id = make(n);
        if (!taken(id, &failed))
            return id;
        if (failed)
            return QString();
    }
    ShowNotice(QStringLiteral("对不起,该级编码已用完,不能再增加!"));
    return QString();
}

bool RecordExists(const QString &Table, const QString &Field, const QVariant &Value)
{
    QString error;
    if (!namesOk({Table, Field}, &error)) {
        ShowReadFailure(error);
        return true;
    }
    const DbResult r = fm_DM->query(QStringLiteral("SELECT 1 FROM %1 WHERE %2=? LIMIT 1").arg(Table, Field), {Value});
    if (!r.ok) {
        ShowReadFailure(r.error);
        return true;
    }
    return !r.isEmpty();
}

bool HasRight(const QString &Code)
{
    if (gIsAdmin)
        return true;
    if (!fm_DM)
        return false;
    return UserStore::HoldsRight(gUserCode, Code);
}

// ---------------------------------------------------------------------------------------------

namespace {
// The scrambler's constants; the default password in Config.ini depends on them.
const quint32 K0 = 0x4E564B44u;
const quint32 M = 52845u;
const quint32 A = 22719u;
}

// Each byte is XORed with the key's second byte, and the key then advances from the scrambled
// byte, so DecryptStr, which sees the same scrambled bytes, walks the same key sequence. Bytes are
// GBK when that codec exists, else UTF-8; a scrambled byte is written as c/26 then c%26, so 255
// becomes JV.
QString EncryptStr(const QString &S)
{
    QStringEncoder enc("GBK");
    const QByteArray bytes = enc.isValid() ? QByteArray(enc(S)) : S.toUtf8();
    quint32 key = K0;
    QString out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const quint8 p = quint8(ch);
        const quint8 c = quint8(p ^ quint8(key >> 8));
        key = (quint32(c) + key) * M + A;
        out += QChar('A' + c / 26);
        out += QChar('A' + c % 26);
    }
    return out;
}

QString DecryptStr(const QString &S)
{
    QByteArray plain;
    quint32 key = K0;
    // Reads the letters two at a time, dropping an odd last one, and decodes with the same codec
    // choice as EncryptStr.
    for (int i = 0; i + 1 < S.size(); i += 2) {
        const quint8 c = quint8((S[i].unicode() - 'A') * 26 + (S[i + 1].unicode() - 'A'));
        plain += char(c ^ quint8(key >> 8));
        key = (quint32(c) + key) * M + A;
    }
    QStringDecoder dec("GBK");
    return dec.isValid() ? QString(dec(plain)) : QString::fromUtf8(plain);
}
