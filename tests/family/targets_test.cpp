// What a pick writes, per family of pickers: the chosen key into the range variable its
// stems accept or into the field named, the copy table's fields of the same record under
// their conditions, and nothing else of any record or variable.
#include <algorithm>

#include "family_fixture.h"

namespace {

using familytest::FamilyTest;
using familytest::PickCase;

// The lines of a " | " list in name order, so a case lists them in the order it reads best.
std::string sorted(const std::string& lines) {
    std::vector<std::string> parts;
    for (size_t at = 0; at < lines.size();) {
        size_t bar = lines.find(" | ", at);
        if (bar == std::string::npos) bar = lines.size();
        parts.push_back(lines.substr(at, bar - at));
        at = bar + 3;
    }
    std::sort(parts.begin(), parts.end(), [](const std::string& a, const std::string& b) {
        return a.substr(0, a.find('=')) < b.substr(0, b.find('='));
    });
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : " | ") + p;
    return out;
}

class Targets : public FamilyTest {
  protected:
    void run(const std::vector<PickCase>& cases) {
        for (const PickCase& c : cases)
            EXPECT_EQ(pick(c.picker, c.key, QString::fromLatin1(c.popfield), c.blanks),
                      sorted(c.writes))
                << c.picker << " " << c.key << " for " << c.popfield;
    }
};

TEST_F(Targets, CulvertsBridgesAndGuardrails) {
    run({
        // A usage line gets the number alone, whichever structure.
        {"getculv", "C-1", "rsal.culvertnum", "rsal.culvertnum=C-1"},
        {"getbrdg", "B-1", "rsal.bridgenum", "rsal.bridgenum=B-1"},
        {"getguard", "G-1", "rsal.guardnum", "rsal.guardnum=G-1"},
        {"getculv", "C-1", "rm3code.culv_no", "rm3code.culv_no=C-1"},
        // Range variables by their stems; no table changes.
        {"getculv", "C-1", "bculvnum", "bculvnum=C-1"},
        {"getculrd", "C-1", "eculvnum2", "eculvnum2=C-1"},
        {"getguard", "G-1", "bgardno", "bgardno=G-1"},
        {"getbrgrt", "B-1", "bstrunum", "bstrunum=B-1"},
        // A worksheet line: every pair with a source; blank and zero sources keep the line's.
        {"getculv", "C-1", "rm3det.culv_no",
         "rm3det.culv_no=C-1 | rm3det.route=R7 | rm3det.rdname=OAK ST | rm3det.blog=1.5 | "
         "rm3det.loccode=S1 | rm3det.bloc=MAIN | rm3det.eloc=END | rm3det.twp=T1 | "
         "rm3det.length=40"},
        {"getculv", "C-2", "rm3det.culv_no",
         "rm3det.culv_no=C-2 | rm3det.rdname=ELM ST | rm3det.loccode=S2 | rm3det.eloc=LAST"},
        // A bridge gives a line no length, a work order its length (and width from the
        // diameter only when there is one).
        {"getbrdg", "B-1", "rm3det.bridge",
         "rm3det.bridge=B-1 | rm3det.route=R9 | rm3det.rdname=ASH ST | rm3det.blog=2 | "
         "rm3det.loccode=S3 | rm3det.bloc=FIRST | rm3det.eloc=SECOND | rm3det.twp=T2"},
        {"getbrgrd", "B-1", "project.bridge",
         "project.bridge=B-1 | project.route=R9 | project.roadname=ASH ST | project.beglog=2 | "
         "project.loccode=S3 | project.fromloc=FIRST | project.toloc=SECOND | project.twp=T2 | "
         "project.length=86"},
        {"getculv", "C-1", "project.culv_no",
         "project.culv_no=C-1 | project.route=R7 | project.roadname=OAK ST | "
         "project.beglog=1.5 | project.loccode=S1 | project.fromloc=MAIN | project.toloc=END | "
         "project.twp=T1 | project.length=40 | project.width=24"},
        // The response log takes the from location as its location.
        {"getculv", "C-1", "zlog.culv_no",
         "zlog.culv_no=C-1 | zlog.route=R7 | zlog.rdname=OAK ST | zlog.log_point=1.5 | "
         "zlog.loccode=S1 | zlog.location=MAIN | zlog.toloc=END | zlog.twp=T1"},
        // The guardrail length: transitions over footage, the plain difference even when
        // negative, nothing without either.
        {"getguard", "G-1", "project.guard_no",
         "project.guard_no=G-1 | project.route=R7 | project.roadname=OAK ST | "
         "project.beglog=1.2 | project.loccode=S1 | project.fromloc=MAIN | project.toloc=END | "
         "project.twp=T1 | project.length=280"},
        {"getgrdrt", "G-2", "project.guard_no",
         "project.guard_no=G-2 | project.roadname=ELM ST | project.length=-50"},
        {"getgrdrd", "G-3", "project.guard_no", "project.guard_no=G-3 | project.roadname=FIR ST"},
        {"getguard", "G-1", "rm3head.guard_no",
         "rm3head.guard_no=G-1 | rm3head.rtno=R7 | rm3head.rdname=OAK ST | "
         "rm3head.log_point=1.2 | rm3head.roadsec=S1 | rm3head.bloc=MAIN | rm3head.eloc=END | "
         "rm3head.twp=T1"},
    });
}

TEST_F(Targets, MailRoutesAndARIdentifiers) {
    run({
        // The township takes state and zip, never a township code.
        {"getcity", "ALDER", "town.city", "town.city=ALDER | town.state=MI | town.zip=49002"},
        {"getcity", "ALDER", "zname.city",
         "zname.city=ALDER | zname.state=MI | zname.zip=49002 | zname.unit=T1"},
        {"getcity", "ALDER", "hinv.city",
         "hinv.city=ALDER | hinv.mail=ALDER RR 1 | hinv.state=MI | hinv.zip=49002 | hinv.twp=T1"},
        {"getcity", "ALDER", "permits.ccity",
         "permits.ccity=ALDER | permits.cstate=MI | permits.czip=49002"},
        {"getcity", "ALDER", "vemdept.city",
         "vemdept.city=ALDER | vemdept.state=MI | vemdept.zipcode=49002"},
        {"getcity", "ALDER", "rm3head.cityb", "rm3head.cityb=ALDER"},
        {"getcity", "ALDER", "bcity", "bcity=ALDER"},
        // The identifier from either order; the company name from its own picker.
        {"gettwpr", "AR-1", "bunit", "bunit=AR-1"},
        {"gettwpr2", "AR-1", "bunit", "bunit=AR-1"},
        {"gettwpr", "AR-1", "unitb2", "unitb2=AR-1"},
        {"gettwprn", "YORK MILLS", "btname", "btname=YORK MILLS"},
    });
}

TEST_F(Targets, RoadEndingLocations) {
    run({
        // A section that begins at 0 leaves the culvert's log point; the guardrail takes it.
        {"getrdelc", "END5", "culvert.toloc",
         "culvert.toloc=END5 | culvert.road_name=PINE ST | culvert.route_no=R5 | "
         "culvert.loccode=S5 | culvert.subdiv=PINES | culvert.fromloc=MAIN5 | culvert.unit=T5"},
        {"getrdelc", "END5", "guard.toloc",
         "guard.toloc=END5 | guard.road_name=PINE ST | guard.loccode=S5 | guard.fromloc=MAIN5 | "
         "guard.log_point=0 | guard.endlog=2 | guard.unit=T5"},
        {"getrdelc", "END5", "rm3det.eloc",
         "rm3det.eloc=END5 | rm3det.route=R5 | rm3det.rdname=PINE ST | rm3det.loccode=S5 | "
         "rm3det.bloc=MAIN5 | rm3det.blog=0 | rm3det.elog=2 | rm3det.distrct=2 | rm3det.sec=3 | "
         "rm3det.twp=T5 | rm3det.length=2"},
        {"getrdelc", "END5", "zlog.toloc",
         "zlog.toloc=END5 | zlog.location=MAIN5 | zlog.route=R5 | zlog.rdname=PINE ST | "
         "zlog.twp=T5 | zlog.loccode=S5 | zlog.log_point=0"},
        {"getrdelc", "END5", "beloc", "beloc=END5"},
    });
}

TEST_F(Targets, WorkOrders) {
    run({
        // A usage line: its seven fields, unconditionally (blanks blank them).
        {"getwork", "WO-1", "rsal.project",
         "rsal.project=WO-1 | rsal.route_no=R7 | rsal.roadname=OAK ST | rsal.bridgenum=B-1 | "
         "rsal.culvertnum=C-1 | rsal.signnum=S-9 | rsal.guardnum=G-1"},
        {"getwork", "WO-2", "rsal.project",
         "rsal.project=WO-2 | rsal.route_no= | rsal.roadname= | rsal.bridgenum= | "
         "rsal.culvertnum= | rsal.signnum= | rsal.guardnum="},
        // Letter case counts for the copy table; the field itself is still found.
        {"getwork", "WO-1", "RSAL.PROJECT", "rsal.project=WO-1"},
        {"getwork", "WO-1", "rdhist.project", "rdhist.project=WO-1"},
        // Cut to the field, whole into a variable.
        {"getwork", "WO-0000000000000003X", "maint2.project", "maint2.project=WO-0000000000000"},
        {"getwork", "WO-0000000000000003X", "projectb2", "projectb2=WO-0000000000000003X"},
        {"getwork", "WO-1", "bproject2", "bproject2=WO-1"},
        {"getwork", "WO-1", "rm3det.project",
         "rm3det.project=WO-1 | rm3det.route=R7 | rm3det.rdname=OAK ST | rm3det.loccode=S1 | "
         "rm3det.blog=1.5 | rm3det.elog=2.5 | rm3det.bloc=MAIN | rm3det.eloc=END | "
         "rm3det.opno=PAT | rm3det.workcode=110 | rm3det.distrct=1 | rm3det.sec=2 | "
         "rm3det.twp=T1 | rm3det.length=1 | rm3det.bridge=B-1 | rm3det.culv_no=C-1 | "
         "rm3det.sign_no=S-9 | rm3det.guard_no=G-1 | rm3det.estnum=14"},
        // No work codes: the line keeps its own.
        {"getwork", "WO-2", "rm3det.project",
         "rm3det.project=WO-2 | rm3det.route= | rm3det.rdname= | rm3det.loccode= | "
         "rm3det.blog=0 | rm3det.elog=0 | rm3det.bloc= | rm3det.eloc= | rm3det.distrct= | "
         "rm3det.sec=0 | rm3det.twp= | rm3det.length=0 | rm3det.bridge= | rm3det.culv_no= | "
         "rm3det.sign_no= | rm3det.guard_no= | rm3det.estnum=15"},
        {"getwork2", "14", "rm3head.estnum",
         "rm3head.estnum=14 | rm3head.rtno=R7 | rm3head.rdname=OAK ST | rm3head.roadsec=S1 | "
         "rm3head.log_point=1.5 | rm3head.elog=2.5 | rm3head.bloc=MAIN | rm3head.eloc=END | "
         "rm3head.opno=PAT | rm3head.workcode=110 | rm3head.distrct=1 | rm3head.sec=2 | "
         "rm3head.twp=T1 | rm3head.length=1 | rm3head.bridge=B-1 | rm3head.culv_no=C-1 | "
         "rm3head.sign_no=S-9 | rm3head.guard_no=G-1 | rm3head.project=WO-1"},
    });
}

TEST_F(Targets, WorkCodes) {
    run({
        // The employee's work code: both fields from whichever twin.
        {"getopno", "PAT", "dwsfmast.opno", "dwsfmast.opno=PAT | dwsfmast.workcode=110"},
        {"getopcod", "PAT", "dwsfmast.workcode", "dwsfmast.opno=PAT | dwsfmast.workcode=110"},
        {"getopdsc", "PAT", "dwsfmast.opno", "dwsfmast.opno=PAT | dwsfmast.workcode=110"},
        // eopno5 before eopno: eworkcode keeps its value.
        {"getopno", "PAT", "eopno5", "eopno5=PAT | eopcode5=110"},
        {"getopno", "PAT", "eopno", "eopno=PAT | eworkcode=110"},
        {"getopno", "PAT", "dfltworkcode", "dfltopno=PAT | dfltworkcode=110"},
        {"getopcod", "PAT", "bworkcode", "bworkcode=110 | bopno=PAT"},
        {"getopno", "PAT", "mopcode9", "mopcode9=110 | mopno9=PAT"},
        {"getopno", "PAT", "zlog.opdesc", "zlog.opno=PAT | zlog.opcode=110 | zlog.opdesc=PATCHING"},
        {"getopno", "PAT", "cr86.opcode3", "cr86.opno3=PAT | cr86.opcode3=110"},
        // A name neither step knows: nothing at all.
        {"getopno", "PAT", "zlog.route", ""},
    });
}

TEST_F(Targets, ProjectCodesAndWorksheets) {
    run({
        // Only the blank structure numbers of the line are filled.
        {"getrm3cd", "PC-1", "rm3det.special",
         "rm3det.special=PC-1 | rm3det.bridge=B-1 | rm3det.guard_no=G-1 | rm3det.sign_no=S-1",
         {"rm3det.bridge", "rm3det.guard_no", "rm3det.sign_no"}},
        {"getrm3c2", "PC-2", "rm3det.special", "rm3det.special=PC-2", {"rm3det.bridge"}},
        {"getrm3cd", "PC-1", "bspecial", "bspecial=PC-1"},
        {"getdwsws", "1", "rm3head.recnum", "rm3head.recnum=1"},
        {"getdwsws", "1", "brecnum", "brecnum=1"},
    });
}

TEST_F(Targets, ResponseLogConstituentsAndUsers) {
    run({
        {"getzlogm", "WO-1", "rsal.project",
         "rsal.project=WO-1 | rsal.route_no=R7 | rsal.roadname=OAK ST"},
        {"getzlogm", "WO-1", "maint2.project", "maint2.project=WO-1"},
        {"getzlogm", "WO-1", "projectb2", "projectb2=WO-1"},
        {"getzlogm", "WO-2", "rm3det.project",
         "rm3det.project=WO-2 | rm3det.route= | rm3det.rdname=ELM ST | rm3det.loccode= | "
         "rm3det.bloc= | rm3det.twp= | rm3det.eloc= | rm3det.blog=0 | rm3det.logno=1017 | "
         "rm3det.culv_no= | rm3det.guard_no= | rm3det.sign_no= | rm3det.bridge="},
        {"getzlgm2", "1031", "rm3det.logno",
         "rm3det.logno=1031 | rm3det.project=WO-1 | rm3det.route=R7 | rm3det.rdname=OAK ST | "
         "rm3det.loccode=S1 | rm3det.bloc=MAIN | rm3det.opno=PAT | rm3det.workcode=110 | "
         "rm3det.twp=T1 | rm3det.eloc=END | rm3det.blog=1.5 | rm3det.culv_no=C-1 | "
         "rm3det.guard_no= | rm3det.sign_no= | rm3det.bridge="},
        {"getzlgm2", "1031", "blogno", "blogno=1031"},
        {"getzlnam", "DOE", "zlog.lname",
         "zlog.lname=DOE | zlog.vendorno=V1 | zlog.cname=ACME | zlog.fname=JANE | "
         "zlog.phone=555-1 | zlog.phone2=555-2 | zlog.ad1=1 MAIN | zlog.ad2=APT 2 | "
         "zlog.city=ALDER | zlog.state=MI | zlog.zip=49002 | zlog.fax=555-3"},
        // By phone the entry's second phone stays.
        {"getzphon", "555-1", "zlog.phone",
         "zlog.phone=555-1 | zlog.vendorno=V1 | zlog.cname=ACME | zlog.lname=DOE | "
         "zlog.fname=JANE | zlog.ad1=1 MAIN | zlog.ad2=APT 2 | zlog.city=ALDER | "
         "zlog.state=MI | zlog.zip=49002 | zlog.fax=555-3"},
        {"getzvend", "ACME", "bsupnum", "bsupnum=V1"},
        {"getzvndn", "V1", "rm3head.vendorno",
         "rm3head.vendorno=V1 | rm3head.vendnam=ACME | rm3head.lname=DOE | rm3head.fname=JANE | "
         "rm3head.phone=555-1 | rm3head.ad1=1 MAIN | rm3head.ad2=APT 2 | rm3head.city=ALDER | "
         "rm3head.state=MI | rm3head.zip=49002"},
        {"getzphon", "555-1", "permits.wphone",
         "permits.wphone=555-1 | permits.lname=DOE | permits.fname=JANE | permits.hphone=555-2 | "
         "permits.ad1=1 MAIN | permits.ad2=APT 2 | permits.city=ALDER | permits.state=MI | "
         "permits.zip=49002 | permits.email=J@X"},
        {"getzuser", "JDS", "bwho", "bwho=JDS"},
        {"getzuser", "JDS", "zlog.wonumber", "zlog.wonumber=JDS"},
    });
}

}  // namespace
