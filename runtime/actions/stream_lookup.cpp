/*
 * Splits a "form!stream" name at its first '!' and tries the direct lookups with the part after
 * it, leaving the whole unsplit name to the reference resolver as the last resort.
 */
#include "stream_lookup.h"

#include "application.h"
#include "object_reference.h"
#include "rt_form_base.h"

CRtObject* FindRequestStream(CRtApplication& app, const std::string& name) {
    std::string own = name;
    CRtFormBase* form = nullptr;
    if (size_t bang = name.find('!'); bang != std::string::npos) {
        form = app.FindForm(name.substr(0, bang).c_str());
        // A form that is named but not found ends the search, without falling back to the current
        // form.
        if (!form) return nullptr;
        own = name.substr(bang + 1);
    }
    if (CRtObject* found = app.FindDataStream(own.c_str(), form)) return found;
    if (!form && app.currentForm)
        if (CRtObject* found = app.FindDataStream(own.c_str(), app.currentForm)) return found;
    return ObjRefResolveName(app, name.c_str(), kRefKindStream);
}
