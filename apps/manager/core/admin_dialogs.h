// Database and user administration: Create Database, User Definition (create
// and modify forms, with Change Password) and Change Database Path. None runs
// SQL; each acts through the administration library "dbaprov.dll", loaded when
// a command needs it and handed the connection's completed connect string, so
// that the server decides what the login may do.
//
// The Data Objects window opens the first three with RunCreateDatabase (New on
// Databases), RunCreateUser (New on Users) and RunModifyUser (Open on a user);
// command 32770 runs RunChangeDatabasePath.
#pragma once

#include <cstdint>
#include <string>

#include "afx/afx.h"
#include "dbaprov/dbaprov.h"

namespace narvel {

inline constexpr UINT kCreateDatabaseTemplate = 116, kUserTemplate = 104, kPasswordTemplate = 129,
                      kModifyUserTemplate = 1541, kDatabasePathTemplate = 132;
inline constexpr const char kAdminLibraryName[] = "dbaprov.dll";
inline constexpr const char kAdminLoadError[] = "Error While Loading dbaprov.dll ";
inline constexpr int kMaxDatabaseNameLength = 18;
// The text of kDbaNotSupported where a command's own failure text is left open
// (a database the data source cannot delete).
inline constexpr const char kAdminNotSupported[] = "Not supported by this data source";

// Control ids.
inline constexpr int kIdDbName = 101, kIdDbDirectory = 127;
inline constexpr int kIdUserName = 157, kIdUserPassword = 158, kIdUserDatabase = 101, kIdUserSchema = 159,
                     kIdUserDba = 132, kIdUserAll = 152, kIdUserConnect = 134;
inline constexpr int kIdOldPassword = 101, kIdNewPassword = 158;
inline constexpr int kIdModName = 143, kIdModDatabase = 144, kIdModSchema = 145, kIdModDba = 146, kIdModAll = 147,
                     kIdModConnect = 148, kIdModChangePassword = 119;
inline constexpr int kIdPathDatabase = 103, kIdPathCurrent = 158, kIdPathNew = 159;

// The names the connection keeps: the current user, database and schema. The
// user name only steers what the dialogs offer; it authorises nothing.
struct AdminNames {
    std::string user;
    std::string database;
    std::string schema;
};
// The names of the running manager's connection (empty without one).
AdminNames CurrentAdminNames();

// The library for one command: loaded, given the connection, freed when the
// object goes (or at Release, which hands the handle over).
class AdminLibrary {
public:
    AdminLibrary() = default;
    ~AdminLibrary() { Free(); }
    AdminLibrary(const AdminLibrary&) = delete;
    AdminLibrary& operator=(const AdminLibrary&) = delete;
    // Loads it and hands it the connect string; shows kAdminLoadError and
    // answers false when it does not load or lacks DbaSetConnection.
    bool Load();
    // The entry `name`, or null after showing kAdminLoadError.
    FARPROC Entry(const char* name) const;
    void Free();
    HINSTANCE Release();
    bool loaded() const { return m_module != 0; }

private:
    HINSTANCE m_module = 0;
};

class CCreateDatabaseDlg : public CDialog {
public:
    explicit CCreateDatabaseDlg(CWnd* parent, AdminNames names = CurrentAdminNames());
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnChangeName();
    void OnChangeDirectory();
    std::string m_name, m_directory;
    AdminNames m_names;

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void EnableOk();
};

class CUserDlg : public CDialog {
public:
    explicit CUserDlg(CWnd* parent, AdminNames names = CurrentAdminNames());
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnDba() { m_privilege = kDbaPrivDba; }
    void OnAll() { m_privilege = kDbaPrivAll; }
    void OnConnect() { m_privilege = kDbaPrivConnect; }
    std::string m_user, m_password, m_database, m_schema;
    int16_t m_privilege = kDbaPrivAll;
    AdminNames m_names;

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CPasswordDlg : public CDialog {
public:
    explicit CPasswordDlg(CWnd* parent);
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    std::string m_old, m_new;
};

class CModifyUserDlg : public CDialog {
public:
    explicit CModifyUserDlg(CWnd* parent, AdminNames names = CurrentAdminNames());
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnDba() { m_privilege = kDbaPrivDba; }
    void OnAll() { m_privilege = kDbaPrivAll; }
    void OnConnect() { m_privilege = kDbaPrivConnect; }
    void OnChangePassword();
    std::string m_user, m_database, m_schema;
    int16_t m_privilege = 0;
    AdminNames m_names;

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CDatabasePathDlg : public CDialog {
public:
    explicit CDatabasePathDlg(CWnd* parent);
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnSelchangeDatabase();
    void OnChangeNewDirectory();
    std::string m_database, m_current, m_new;
    // The library, held from the opening until the dialog closes: OK frees it,
    // the opener frees it after Cancel.
    HINSTANCE m_library = 0;

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// The commands, each a modal dialog owned by `parent` (null: the main
// window); IDOK when it did its work, IDCANCEL otherwise.
int RunCreateDatabase(CWnd* parent = nullptr);
int RunCreateUser(CWnd* parent = nullptr);
int RunModifyUser(const std::string& user, CWnd* parent = nullptr);
int RunChangeDatabasePath(CWnd* parent = nullptr);

// Registers the five templates under the program's instance.
void RegisterAdminDialogs();

}  // namespace narvel
