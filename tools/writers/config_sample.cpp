/*
 * Fills the start-up files' data structures with fixed values and passes each one to its own
 * writer. Korean names are converted to code page 949 here, before they enter the structures. The
 * written map list is built in two steps: a three-map base, then further areas added to its first
 * world.
 */
#include "tools/writers/config_sample.h"

#include "platform/cp949.h"

GeneralCfgData SampleGeneralCfg()
{
    GeneralCfgData d;
    d.fonts = {{Cp949("굴림"), 12, 0}, {Cp949("굴림"), 12, 0}, {Cp949("돋움"), 14, 0}};
    // The server list takes the address as one decimal number, here "2130706433", while
    // loginServer below keeps the dotted text.
    d.servers = {{Cp949("테스트 서버"), DecimalAddress("127.0.0.1")}};
    d.loginServer = "127.0.0.1";
    return d;
}

OptionCfgData SampleOptionCfg()
{
    return OptionCfgData{};
}

McnData SampleExtraMcn()
{
    McnData d;
    McnMonster spore;
    spore.stepIndex = 0;
    spore.labelHeight = 120;
    spore.names = {Cp949("스포어"), Cp949("스포어 전사"), Cp949("스포어 대장"), Cp949("스포어 왕"), Cp949("미스트 스포어")};
    spore.model = "Spore";
    // Starts as a copy, so a field not assigned below, such as scale, keeps the spore's value.
    McnMonster golem = spore;
    golem.large = 1;
    golem.stepIndex = 1;
    golem.labelHeight = 260;
    golem.names = {Cp949("골렘"), Cp949("골렘 전사"), Cp949("골렘 대장"), Cp949("골렘 왕"), Cp949("미스트 골렘")};
    golem.model = "Golem";
    golem.scaleTop = {1.5f, 1.5f, 1.5f};
    d.monsters = {spore, golem};
    d.monsterSteps = {600, 900, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500};

    // Three classes of three kinds each: the model kind is class x 3 + kind.
    const char* models[] = {"Warrior1", "Warrior2", "Warrior3", "Ranger1", "Ranger2",
                            "Ranger3",  "Mage1",    "Mage2",    "Mage3"};
    // The values follow McnCharacter's member order: unused 0, step index 4, label height 180,
    // model. Reordering the struct would change their meaning.
    for (const char* m : models) d.characters.push_back({0, 4, 180, m});
    d.characterSteps = {300, 300, 350, 350, 450, 450, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400};

    d.npcs = {{0, 190, "Smith"}, {0, 190, "Banker"}};
    d.npcSteps.fill(500);
    return d;
}

MifData SampleMapInfoMif()
{
    MifMap town;
    town.baseName = "Fsf1";
    town.displayName = Cp949("메디쿠나 마을");
    town.music = 1;
    town.combatAllowed = 0;
    town.warps = {{0, 1, 10, 10, 1}};
    MifMap field;
    field.baseName = "Fsf2";
    field.displayName = Cp949("모스 플레인");
    field.music = 2;
    field.weather = 1;
    field.combatAllowed = 1;
    field.warps = {{0, 0, 60, 44, 1}};
    MifMap city;
    city.baseName = "Wsf1";
    city.displayName = Cp949("포르터스 씨티");
    city.music = 3;
    city.combatAllowed = 0;
    MifData d;
    d.sets = {{town, field}, {city}};
    return d;
}

MifData SampleMapInfoMifWithTowns()
{
    MifData d = SampleMapInfoMif();
    // Areas 2-6 of the first world are fields like area 1; area 7, the fortress a revival from
    // areas 2, 5 and 6 goes to, is a town; they share the sample maps' files.
    std::vector<MifMap>& first = d.sets[0];
    // These must be copies: push_back may reallocate the vector, which would leave references to
    // its elements dangling.
    const MifMap field = first[1], town = first[0];
    for (int nArea = 2; nArea <= 6; ++nArea) {
        MifMap m = field;
        // The added fields carry none of area 1's warps.
        m.warps.clear();
        first.push_back(m);
    }
    MifMap fortress = town;
    fortress.displayName = Cp949("벨룸 요새");
    fortress.warps.clear();
    // The list held indexes 0-6 after the loop, so the fortress lands at index 7.
    first.push_back(fortress);
    return d;
}

bool WriteConfigSample(const std::string& dir)
{
    // An empty dir stays empty, giving paths relative to the current directory; "out" becomes
    // "out/".
    std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    return WriteGeneralCfg(base + "General.cfg", SampleGeneralCfg()) &&
           WriteOptionCfg(base + "Option.cfg", SampleOptionCfg()) &&
           WriteExtraMcn(base + "Extra_TS.mcn", SampleExtraMcn()) &&
           WriteMapInfoMif(base + "MapInfoFile_TS.mif", SampleMapInfoMifWithTowns());
}
