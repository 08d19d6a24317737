#pragma once
#include <QString>
#include <QVariant>

// Login state: written once by a successful login, read by every window afterwards.
extern bool gIsAdmin;
extern QString gUserID;
extern QString gUserCode;
extern QString gUserName;
extern QString gCompanyName;
extern QString gCompanyAddress;
extern QString gCompanyPhone;
extern QString gCompanyFax;
extern QString gDBName;
extern QString gServerName;
extern int gQueryMonths;
extern bool gKeepAlive;                // keep-alive pings, switched by the restore command
extern const QString gDefaultCompanyCaption;

void ClearLoginState(); // back to the state of a fresh process

// The login state as one value: the login builds it from its reads and puts it in place whole,
// so that a read that fails leaves the state of the process as it was.
struct LoginState
{
    bool IsAdmin = false;
    QString UserID;
    QString UserCode;
    QString UserName;
    QString CompanyName;
    QString CompanyAddress;
    QString CompanyPhone;
    QString CompanyFax;
    QString DBName;
    int QueryMonths = 0;
};
LoginState CurrentLoginState();
void SetLoginState(const LoginState &State);
class DbResult;
// The user part from the logged-in user's row (autoid, OptCode, OptName, bAdmin), then the
// company's from its record and the query period from the settings, on top of *State: the
// company name only when it is still empty, the period only when the setting is there. False with
// *error (the database's own text) when the company or the settings cannot be read.
bool ReadLoginState(const DbResult &User, LoginState *State, QString *error);

// Message texts that several windows show; each is written here once.
// Shown when NextCode, GetChildCode or RecordExists cannot read: the text, two carriage returns
// and the database's own error.
inline const QString ReadFailureText = QStringLiteral("对不起,读取数据表失败!");
void ShowReadFailure(const QString &dbError);
// What the data code has to tell the operator goes to the program's message helper, which installs
// itself here; without one (a program without windows) the text goes to the log.
using NoticeHook = void (*)(const QString &text);
void SetNoticeHook(NoticeHook hook);
void ShowNotice(const QString &text);
// The lists, dialogs and the bill window lead their read failure with this; the breaks and the
// database's own error follow.
inline const QString ReadFailureLeadText = QStringLiteral("对不起,读取数据表失败");
// The edit base's save failure; one carriage return and the cause follow.
inline const QString WriteFailureText = QStringLiteral("写数据表失败,");
// The bill's and the import's save failure; two carriage returns and the cause follow.
inline const QString WriteFailureLeadText = QStringLiteral("对不起,写数据表失败");
inline const QString NoRightText = QStringLiteral("对不起,您无该项操作权限!");
inline const QString NoCurrentDataText = QStringLiteral("对不起,当前无数据!");
inline const QString DbNotConnectedText = QStringLiteral("数据库未连接");
inline const QString SaveDoneText = QStringLiteral("保存成功!");
inline const QString DeleteDoneText = QStringLiteral("删除成功!");
inline const QString DeleteFailedText = QStringLiteral("对不起,删除失败!");
// The list bases' delete; the failure is followed by one carriage return and the cause.
inline const QString DeleteRecordDoneText = QStringLiteral("删除记录成功!");
inline const QString DeleteRecordFailedText = QStringLiteral("删除记录失败,");
inline const QString SaveConfigFailedText = QStringLiteral("对不起,保存配置失败!");
inline const QString NoSuchUserText = QStringLiteral("对不起,该用户不存在!");
inline const QString EmptyNameText = QStringLiteral("对不起,名称不能为空!");
inline const QString EmptyProductNameText = QStringLiteral("对不起,物品名称不能为空!");
inline const QString FirstRecordText = QStringLiteral("当前已是第一条记录!");
inline const QString LastRecordText = QStringLiteral("当前已是最后一条记录!");
inline const QString ClassHasChildrenText = QStringLiteral("对不起,当前分类有下级分类,不能删除!");

// Rounds through 15 significant decimal digits, halves away from zero (2.675 -> 2.68, 1.005 -> 1.01,
// -2.675 -> -2.68); never gives -0.
double RoundFloat(int Digits, double Value);

// Numbers as the program reads them from a box, a grid cell or a workbook: an optional sign, digits
// and an optional point with digits, the point whatever the desktop's locale; no grouping, no
// exponent, no inf or NaN. A number fits a numeric(18,Scale) column when it has at most 18-Scale
// digits before the point and at most 15 significant digits once taken to Scale decimals (what a
// double carries exactly on both engines). Exact: more decimals than Scale are refused, not rounded.
enum DecimalCheck { DecimalOk, DecimalEmpty, DecimalNotNumber, DecimalOutOfRange };
DecimalCheck ParseDecimal(const QString &Text, int Scale, bool Exact, double *Value);
// A computed amount (a line amount, a total) fits its numeric(18,Scale) column: finite, and below
// 10^(18-Scale) once rounded.
bool AmountFits(double Value, int Scale);

// The code that follows the code of the newest row (greatest OrderField) of Table, counted like an
// odometer over its trailing letters and digits; empty when there is none or it cannot be counted.
// Cond is appended as SQL (" AND ccode=?") with its values bound from CondArgs.
QString NextCode(const QString &Table, const QString &Field, const QString &OrderField,
                 const QString &Cond = QString(), const QVariantList &CondArgs = {});
// The pure counting step of NextCode.
QString NextCodeAfter(const QString &code);

// The tree code of a new child of ParentID (autoid, "0" for the top level): the parent's code and a
// zero-padded sibling number of Width digits. Never an id that exists: a taken number is skipped,
// past the last number the lowest free one is used, and when none is left the result is empty.
QString GetChildCode(const QString &Table, const QString &Field, const QString &ParentID, int Width);

// Whether Table has a row whose Field equals Value. A failed read shows the read-failure message and
// answers true, so that a delete check blocks the delete.
bool RecordExists(const QString &Table, const QString &Field, const QVariant &Value);

// Whether the logged-in user holds a right code; administrators hold all of them.
bool HasRight(const QString &Code);

// The reversible scrambler of the database password in Config.ini (two capital letters per byte).
QString EncryptStr(const QString &S);
QString DecryptStr(const QString &S);
