// The library loaded by its file name, as the manager loads it, with its
// entries resolved by name.
#pragma once

#include <gtest/gtest.h>

#include "dbaprov/dbaprov.h"
#include "win/kernel.h"

struct DbaLibrary {
    // Members are initialised in the order they are declared, so the handle has to stay above the
    // entries: their initialisers pass it to GetProcAddress.
    HINSTANCE module = LoadLibrary("dbaprov.dll");
    template <typename Proc>
    Proc Entry(const char* name) const {
        // A name the library does not export gives a null pointer, which loaded() reports. The
        // type is the caller's word alone; nothing compares it with the function found.
        return reinterpret_cast<Proc>(GetProcAddress(module, name));
    }
    DbaSetConnectionProc setConnection = Entry<DbaSetConnectionProc>("DbaSetConnection");
    DbaCreateDbProc createDb = Entry<DbaCreateDbProc>("DbaCreateDb");
    DbaDeleteCatalogProc deleteCatalog = Entry<DbaDeleteCatalogProc>("DbaDeleteCatalog");
    DbaCreateUsrProc createUsr = Entry<DbaCreateUsrProc>("DbaCreateUsr");
    DbaGetUsrInfoProc getUsrInfo = Entry<DbaGetUsrInfoProc>("DbaGetUsrInfo");
    DbaModUsrProc modUsr = Entry<DbaModUsrProc>("DbaModUsr");
    DbaPasswordProc password = Entry<DbaPasswordProc>("DbaPassword");
    DbaDeleteUserProc deleteUser = Entry<DbaDeleteUserProc>("DbaDeleteUser");
    OrvaGetCatalogProc getCatalog = Entry<OrvaGetCatalogProc>("OrvaGetCatalog");
    OrvaSetupCatalogsProc setupCatalogs = Entry<OrvaSetupCatalogsProc>("OrvaSetupCatalogs");

    ~DbaLibrary() {
        // Under the 16-bit convention a LoadLibrary result below 32 is an error code and not a
        // handle, so it must not be freed.
        if (module >= HINSTANCE(32)) FreeLibrary(module);
    }
    bool loaded() const {
        return module >= HINSTANCE(32) && setConnection && createDb && deleteCatalog && createUsr && getUsrInfo &&
               modUsr && password && deleteUser && getCatalog && setupCatalogs;
    }
    // The databases as name -> directory, in the order given.
    std::vector<std::pair<std::string, std::string>> Catalog() const {
        std::vector<std::pair<std::string, std::string>> out;
        // When the listing cannot begin there is nothing to end, so the empty list goes back
        // without kDbaCatalogEnd.
        if (getCatalog(nullptr, nullptr, kDbaCatalogBegin) < 0) return out;
        // One more than the longest name, for the terminating null.
        char name[kDbaMaxDatabaseName + 1];
        char dir[kDbaDirectorySize];
        while (getCatalog(name, dir, kDbaCatalogNext) >= 0) out.emplace_back(name, dir);
        getCatalog(nullptr, nullptr, kDbaCatalogEnd);
        return out;
    }
};
