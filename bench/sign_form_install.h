// What the sign form benchmarks share: an installation with the sign form's tables, rows
// written by the benchmark, the form open over them.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "install.h"
#include "signs/sign_form.h"

namespace benchsupport {

struct SignFormInstall : Install {
    std::unique_ptr<tb::signs::SignForm> form;

    // fill writes the rows into the data folder's empty tables; the tables named are
    // reindexed before the form opens.
    SignFormInstall(const std::string& name,
                    const std::function<void(const std::filesystem::path& data)>& fill,
                    std::initializer_list<const char*> reindexed)
        : Install(name,
                  {"signnum", "sign", "sleg", "tabmanuf", "town", "rdmast", "rsal", "insp2",
                   "maint2", "maintnum", "raw", "dwsfmast", "tabcause", "tabpwork", "tabswork"},
                  fill, reindexed) {
        form = std::make_unique<tb::signs::SignForm>(nullptr, ctx);
        form->open();
    }
    ~SignFormInstall() { form.reset(); }
};

}  // namespace benchsupport
