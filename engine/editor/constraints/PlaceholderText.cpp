/*
 * Holds one long filler string and hands out a reference to it; fillText cuts it into words and
 * repeats them until the box is full.
 */
#include "engine/editor/constraints/PlaceholderText.h"

namespace brivo::constraints {

// The string is built on the first call, which the language makes safe for threads that call
// together, and later calls return the same object. The pieces below are joined with nothing
// between them, so each but the last must end in a space: without it, the last word of one piece
// and the first of the next would become a single word. Only spaces separate words in fillText, so
// commas and full stops stay attached, as in "amet,", and are measured with their word. After
// "quoem." the list starts over at "Lorem".
const std::string& placeholderText()
{
    // 488 words, 3,330 characters, single spaces between words.
    static const std::string text
        = "Lorem ipsum dolor sit amet, consectetur adipiscing elit. Tesm neet quovortt masquaem, runorneae "
          "moba tuns dungest sabelfar rubt tior, tesfes. Tusaisem rigesmasunt linloee quore neammia laeorm "
          "lona facorr tiat rils bamobela linnormasat isveem sedruee. Moneiss facm tetiat veis, moquot, "
          "istesibus vorvaret quaos tinum amissedm sedvam dunteat neor. Ruus sola masa belfr nulinuree "
          "tuprr voramcaibs ruvs solort. Saibus faum nuem bavom issea solsot solnorquaibus preme quat necs "
          "dunere motuibs, misasolee. Neos tivr vora dunis elit laes voris fanur uree. Saee teor quaver "
          "quot loloit vort sedlot miat basedr quoibs solvot. Rivm moum varnuat faibs linos, monoret gesm. "
          "Fatrefes satesm quatres vorsasedt loa riat ruunt. Sedm amisant vilot basedus prerit tigesm puls "
          "corsede laeriloere. Ismitres camot tufa masquoibus tefaae rius felm quas amit. Orsm maslaebae "
          "urcorent ribr urit caem quovor varbae elsedus, pullaet fapulor. Isat laegesbelat tiee sauribs "
          "elit laeunt laesaa tret felmiant. Gestreee vepreos quamiee amst tusolsedr laecorit varrut, "
          "laerit tiset oror. Dunbe sedr urruat rigesibs, quomt fane amtt ruibus urbelqut, orus faorelat "
          "mastit tufelm nums. Trebas norfa amis gesque nore pres solsa, bara solfas tiat testescat bels "
          "laes ellaeurus. Nuae corbt lourunt fellar netiit prea dunum neem sedee isem belae pulae cacam. "
          "Felvr ruut saa cors gesat felgesa elcar. Tesibs linvit tuae laeput laebelos teos felere lomois "
          "viloem gesamm, vibavoa isos feluree tugesem. Faat tumm solsoldr issolent felpulor, urit "
          "vorsaquaum tite urriruunt amtit. Amit saea norm rius nupula trea, gesqua trefatee saprelat "
          "tetreels laerum. Movarvorae teat laedut mouris, isfavit mass tesquam ruum norcorbelis baem, "
          "loat bafat ruvorlaeis, quabelm. Rupreae felus carit ruama ammit, tesacae coror caurere corfanut "
          "faat sedgeslaea prequaee gese. Orat sedt vorbelor faa isus veneos tese linorbam, nequaem nuibus "
          "veloat sedsaum rupullout. Nutit faa elgese movarm caae corels ridut. Saem vardut caae vorfas "
          "loet loos sedsat isat gespula vivoris urnort saere, orbelt ruls. Pula tesis linnela morusaant "
          "gesvot solritrt seds. Dunpulm tuma saistiet lins solnot runos teut moamee nemast felteste lint "
          "tesma. Felt sols saet bava faos solquar dunm ruveelum tesvt quatesm miant vea teus urcane. "
          "Vepulat teta vits masat vort felsolut pulcaent nevorts coros caelnuant, gese quotesat turuant. "
          "Bamase isem trevort sedtiae belee varm quamast isat maspuls dunloloae tiae quasols. Solmast "
          "baort laem loteos dunbe dunmasviit nuos baus tusea cormasviet, ruae. Bela faum puls veibus iste "
          "linmas ismt prets, nuum nuput. Tuem same mass gesdunem caat tespulm nurivet micateae monut, "
          "lincorit, telaet, netesum varisrr. Test tirior vorlam sait masfabm, baoros solibus miloamm "
          "vorgest tiibus lint tesquat solrie sedloe. Noros morit felpreibs quarutret viem uror nupre elee "
          "varors faft dunamere. Nuvart miorrt gescos tesut varm elsedat elnorm sede. Treee corise turm "
          "quom corm, gestit veit sait varfaant loor lois, felt tibm tiut. Lomast masr nuiss corem nequa "
          "felts baat mirt teta duntesbs. Locaus rima sedit bels sedt core riquaae dunus, baveibs solit "
          "moat. Caissedt rura trecort laetest loat corms nors varee eltrt. Eltt tesriem loft urat "
          "quonuque viis, belpreoros. Tuit calintreit feltet norriant mium fasm ismass istuae veant "
          "tusedis. Tuges nort felelat linbels, nuisneee gesvam, quoem.";
    // The reference stays valid until the program's static objects are destroyed, and fillText
    // reads through it without copying the string. Editing the words affects documents already
    // filled: fillText compares the text it has built with the text in the box, so a box whose
    // words now differ is written again the next time its constraint runs.
    return text;
}

} // namespace brivo::constraints
