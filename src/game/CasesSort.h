#pragma once
#include <optional>
#include <string>
#include <vector>

#include "game/Condition.h"
#include "game/StripRoll.h"
#include "platform/core/Engine.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"

namespace cr {

// The case screen: the catalogue, the case list, and (with the roll, opening and selling)
// everything that happens between pressing a case and keeping or selling a weapon.
class CasesSort : public Component {
public:
    static constexpr const char* typeName = "CasesSort";
    static void describe(Describe<CasesSort>& d);

    struct Item {
        static constexpr const char* typeName = "CasesSort.Item";
        static void describe(Describe<Item>& d);
        std::string itemName;
        float itemPrice = 0;
        Sprite itemSprite;
        // The wear values its drops come with, [wearLow, wearHigh): a weapon may never come
        // in the best or the worst condition. Optional in the catalogue.
        float wearLow = 0;
        float wearHigh = 1;
        static constexpr const char* optionalFields[] = {"wearLow", "wearHigh"};
    };

    struct Case {
        static constexpr const char* typeName = "CasesSort.Case";
        static void describe(Describe<Case>& d);
        std::string caseName;
        Sprite caseImage;
        Sprite caseKeyImage;
        std::vector<Item> caseWeaponBlue;
        std::vector<Item> caseWeaponPurple;
        std::vector<Item> caseWeaponPink;
        std::vector<Item> caseWeaponRed;
        std::vector<Item> caseWeaponYellow;
        float keyPrice = 0; // of one key in the store
        // Rarity level 0 to 4 selects a list; any other level selects none.
        const std::vector<Item>* level(int32_t rarity) const;
        // The lists' field names, by rarity level.
        static constexpr const char* levelFields[5] = {"caseWeaponBlue", "caseWeaponPurple", "caseWeaponPink",
                                                       "caseWeaponRed", "caseWeaponYellow"};
    };

    std::vector<Case> casesList;
    // What the drops' conditions and variant make of their prices.
    Grading grading;
    // The catalogue file (below the assets) that fills casesList and grading when the screen
    // is created. A screen with its cases in the scene states the grading there too.
    std::string catalogue;
    std::vector<Ref<Object>> WeaponLevelTemplates;
    std::vector<Ref<Image>> weaponImages;
    int32_t startKeyCount = 3;
    Ref<Object> caseTemplate;
    Ref<Object> caseContent;
    Ref<Text> caseName;
    Ref<Image> caseImg;
    Ref<Text> caseKeyCount;
    Ref<Image> caseKeyImg;
    Ref<Object> OpenButton;
    Ref<Object> caseViewPanel;
    Ref<Object> caseRandomPanel;
    Ref<Object> KeyMessagePanel;
    Ref<Object> rollPanel;
    Ref<Object> lineChecker;
    bool caseOpen = false;
    float rollPower = 0;
    Ref<HitBox> checkSprite;
    int32_t weaponIndex = 0;
    int32_t dropId = 0;
    // The strip speed and the sold entry are one per run; they live in the engine's Shared.
    Ref<Object> dropedWeaponPanel;
    Ref<Image> dropedWeaponImage;
    Ref<Text> droppedWeaponPrice;
    Ref<Object> sellPanel;
    Ref<Text> nameSell;
    Ref<Image> spriteSell;
    Ref<Text> priceSell;
    Ref<Text> raritySell;    // the rarity's name, in its colour
    Ref<Text> weaponSell;    // the weapon's whole name (nameSell keeps the panel's title)
    Ref<Button> sellButton;  // greyed out for an entry that cannot be sold
    Ref<Text> conditionSell; // the entry's condition, wear and variant
    Ref<Text> ownPriceSell;  // what the sale pays: the entry's own price
    float ownPrice = 0;
    float nprice = 0;
    std::string sName;
    bool soundCheck = false;
    std::string indexCheck;

    struct Shared {
        float rollSpeed = 0;
        int32_t iNum = 0;
        // Where the case list stood when the last opening began: the reload that ends the
        // opening puts the list back there instead of at its top.
        std::optional<Vec2> openedListAt;
    };
    static Shared& shared(Engine& e) { return e.shared<Shared>(); }

    // The player's choice to play the roll at fastRollSteps roll steps a frame.
    static constexpr const char* fastRollKey = "FastRoll";
    static constexpr int fastRollSteps = 3;

    void awake() override;
    void start() override;
    void update() override; // the roll step, fastRollSteps times when the fast roll is on
    void CreateCases();

    // Opening.
    void caseOpenButton(int32_t currentCase);
    void ApplyButton();
    void CanselButton();
    void BuyMoreKeys();
    // The roll.
    void CasesRandom(int32_t caseID);
    // An opening begun: its key spent, the openings counted, its journal row (returned) added.
    size_t spendKey(int32_t caseIndex);
    // Fills a strip with the 50 tiles of one opening of a catalogue case.
    void fillStrip(int32_t caseID, Object& strip);
    // A drop resolved: its counters, its identity drawn into `identity` and its journal row.
    // The weapon it names, or null.
    const Item* countDrop(const std::string& itemId, DropIdentity& identity, std::optional<size_t> row);
    // A drop stored in a new inventory entry with its identity, its journal row and its
    // collection; the entry, or none when no entry number is left.
    std::optional<int32_t> keepDrop(const std::string& itemId, DropIdentity identity, std::optional<size_t> row);
    // Selling. An entry that names no catalogue weapon shows this and cannot be sold.
    static constexpr const char* unknownItemText = "Unknown item";
    static constexpr const char* fullGridText = "{0} is kept, but the inventory is full: sell a weapon to see it";
    void SellItem(int32_t c, int32_t l, int32_t w, int32_t n);
    void SellThisItem();

    // What the case list's scroll view moves: the list, or the object that holds it with
    // whatever comes below it.
    Object* scrolledContent() const;

    // The wear and variant of the latest drop.
    const DropIdentity& droppedIdentity() const { return dropIdentity; }
    // The weapon an item id names, or null when its level or indexes select none.
    const Item* weapon(int32_t caseIndex, int32_t level, int32_t weaponIndex) const;

private:
    void rollStep();
    void resolveDrop(Object& tile);

    // The drop's own wear and variant, drawn when it is resolved.
    DropIdentity dropIdentity;
    // The luck journal's row of the opening under way.
    std::optional<size_t> journalRow;
    // The list's place before the opening, held for a while after the reload: what comes
    // below the list (a native advert) arrives later, and until then the list is too short
    // to stand there. A press or the wheel lets go of it.
    void holdListPlace();
    std::optional<Vec2> listPlace;
    double listPlaceUntil = 0;
    static constexpr double listPlaceSeconds = 5;
};

// The open button of a case entry: its object's name is the case index it opens.
class ButtonId : public Component {
public:
    static constexpr const char* typeName = "ButtonId";
    static void describe(Describe<ButtonId>& d);

    int32_t idbutton = 0;
    Ref<CasesSort> cs;

    void GetId();
};

// Slides the roll strip it sits on at the case screen's roll speed.
class Roll : public Component {
public:
    static constexpr const char* typeName = "Roll";
    static void describe(Describe<Roll>&) {}
    void update() override { slide(); }
    // One strip step; the case screen runs the extra ones of a fast roll.
    void slide();
};

} // namespace cr
