/*
 * Resolves a country and a language to rows of two built-in tables, taking them either from the
 * device locale or from codes the caller gives. It then answers the codes, names and flag image of
 * the chosen rows. initialize() and the explicit-code initializer set index_ and indexLanguage_,
 * and each getter reads them and answers nothing while they are negative. Lookups scan the tables
 * linearly and compare letters without regard to case. A flag's number is the country's rank in
 * alpha-2 order, and its image comes from a file of its own or is cut from a shared sheet.
 */
#include "wrapper/utilities/country_information.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/engine/texture.h"
#include "platform/foundation/strings.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/image.h"
#include "wrapper/lumo/core/image/LumoImage.h"

namespace utilities {

namespace {

// Name, alpha-2, alpha-3, numeric; in ascending byte order of the name.
constexpr CountryInformation::Country kCountries[] = {
    {"Afghanistan", "AF", "AFG", 4},
    {"Aland Islands", "AX", "ALA", 248},
    {"Albania", "AL", "ALB", 8},
    {"Algeria", "DZ", "DZA", 12},
    {"American Samoa", "AS", "ASM", 16},
    {"Andorra", "AD", "AND", 20},
    {"Angola", "AO", "AGO", 24},
    {"Anguilla", "AI", "AIA", 660},
    {"Antarctica", "AQ", "ATA", 10},
    {"Antigua and Barbuda", "AG", "ATG", 28},
    {"Argentina", "AR", "ARG", 32},
    {"Armenia", "AM", "ARM", 51},
    {"Aruba", "AW", "ABW", 533},
    {"Australia", "AU", "AUS", 36},
    {"Austria", "AT", "AUT", 40},
    {"Azerbaijan", "AZ", "AZE", 31},
    {"Bahamas", "BS", "BHS", 44},
    {"Bahrain", "BH", "BHR", 48},
    {"Bangladesh", "BD", "BGD", 50},
    {"Barbados", "BB", "BRB", 52},
    {"Belarus", "BY", "BLR", 112},
    {"Belgium", "BE", "BEL", 56},
    {"Belize", "BZ", "BLZ", 84},
    {"Benin", "BJ", "BEN", 204},
    {"Bermuda", "BM", "BMU", 60},
    {"Bhutan", "BT", "BTN", 64},
    {"Bolivia, Plurinational State of", "BO", "BOL", 68},
    {"Bosnia and Herzegovina", "BA", "BIH", 70},
    {"Botswana", "BW", "BWA", 72},
    {"Bouvet Island", "BV", "BVT", 74},
    {"Brazil", "BR", "BRA", 76},
    {"British Indian Ocean Territory", "IO", "IOT", 86},
    {"Brunei Darussalam", "BN", "BRN", 96},
    {"Bulgaria", "BG", "BGR", 100},
    {"Burkina Faso", "BF", "BFA", 854},
    {"Burundi", "BI", "BDI", 108},
    {"Cambodia", "KH", "KHM", 116},
    {"Cameroon", "CM", "CMR", 120},
    {"Canada", "CA", "CAN", 124},
    {"Cape Verde", "CV", "CPV", 132},
    {"Cayman Islands", "KY", "CYM", 136},
    {"Central African Republic", "CF", "CAF", 140},
    {"Chad", "TD", "TCD", 148},
    {"Chile", "CL", "CHL", 152},
    {"China", "CN", "CHN", 156},
    {"Christmas Island", "CX", "CXR", 162},
    {"Cocos (Keeling) Islands", "CC", "CCK", 166},
    {"Colombia", "CO", "COL", 170},
    {"Comoros", "KM", "COM", 174},
    {"Congo", "CG", "COG", 178},
    {"Congo, The Democratic Republic of the", "CD", "COD", 180},
    {"Cook Islands", "CK", "COK", 184},
    {"Costa Rica", "CR", "CRI", 188},
    {"Cote D'Ivoire", "CI", "CIV", 384},
    {"Croatia", "HR", "HRV", 191},
    {"Cuba", "CU", "CUB", 192},
    {"Cyprus", "CY", "CYP", 196},
    {"Czech Republic", "CZ", "CZE", 203},
    {"Denmark", "DK", "DNK", 208},
    {"Djibouti", "DJ", "DJI", 262},
    {"Dominica", "DM", "DMA", 212},
    {"Dominican Republic", "DO", "DOM", 214},
    {"Ecuador", "EC", "ECU", 218},
    {"Egypt", "EG", "EGY", 818},
    {"El Salvador", "SV", "SLV", 222},
    {"Equatorial Guinea", "GQ", "GNQ", 226},
    {"Eritrea", "ER", "ERI", 232},
    {"Estonia", "EE", "EST", 233},
    {"Ethiopia", "ET", "ETH", 231},
    {"Falkland Islands (Malvinas)", "FK", "FLK", 238},
    {"Faroe Islands", "FO", "FRO", 234},
    {"Fiji", "FJ", "FJI", 242},
    {"Finland", "FI", "FIN", 246},
    {"France", "FR", "FRA", 250},
    {"French Guiana", "GF", "GUF", 254},
    {"French Polynesia", "PF", "PYF", 258},
    {"French Southern Territories", "TF", "ATF", 260},
    {"Gabon", "GA", "GAB", 266},
    {"Gambia", "GM", "GMB", 270},
    {"Georgia", "GE", "GEO", 268},
    {"Germany", "DE", "DEU", 276},
    {"Ghana", "GH", "GHA", 288},
    {"Gibraltar", "GI", "GIB", 292},
    {"Greece", "GR", "GRC", 300},
    {"Greenland", "GL", "GRL", 304},
    {"Grenada", "GD", "GRD", 308},
    {"Guadeloupe", "GP", "GLP", 312},
    {"Guam", "GU", "GUM", 316},
    {"Guatemala", "GT", "GTM", 320},
    {"Guernsey", "GG", "GGY", 831},
    {"Guinea", "GN", "GIN", 324},
    {"Guinea-Bissau", "GW", "GNB", 624},
    {"Guyana", "GY", "GUY", 328},
    {"Haiti", "HT", "HTI", 332},
    {"Heard Island and McDonald Islands", "HM", "HMD", 334},
    {"Holy See (Vatican City State)", "VA", "VAT", 336},
    {"Honduras", "HN", "HND", 340},
    {"Hong Kong", "HK", "HKG", 344},
    {"Hungary", "HU", "HUN", 348},
    {"Iceland", "IS", "ISL", 352},
    {"India", "IN", "IND", 356},
    {"Indonesia", "ID", "IDN", 360},
    {"Iran, Islamic Republic of", "IR", "IRN", 364},
    {"Iraq", "IQ", "IRQ", 368},
    {"Ireland", "IE", "IRL", 372},
    {"Isle of Man", "IM", "IMN", 833},
    {"Israel", "IL", "ISR", 376},
    {"Italy", "IT", "ITA", 380},
    {"Jamaica", "JM", "JAM", 388},
    {"Japan", "JP", "JPN", 392},
    {"Jersey", "JE", "JEY", 832},
    {"Jordan", "JO", "JOR", 400},
    {"Kazakhstan", "KZ", "KAZ", 398},
    {"Kenya", "KE", "KEN", 404},
    {"Kiribati", "KI", "KIR", 296},
    {"Korea, Democratic People's Republic of", "KP", "PRK", 408},
    {"Korea, Republic of", "KR", "KOR", 410},
    {"Kuwait", "KW", "KWT", 414},
    {"Kyrgyzstan", "KG", "KGZ", 417},
    {"Lao People's Democratic Republic", "LA", "LAO", 418},
    {"Latvia", "LV", "LVA", 428},
    {"Lebanon", "LB", "LBN", 422},
    {"Lesotho", "LS", "LSO", 426},
    {"Liberia", "LR", "LBR", 430},
    {"Libyan Arab Jamahiriya", "LY", "LBY", 434},
    {"Liechtenstein", "LI", "LIE", 438},
    {"Lithuania", "LT", "LTU", 440},
    {"Luxembourg", "LU", "LUX", 442},
    {"Macao", "MO", "MAC", 446},
    {"Macedonia, The Former Yugoslav Republic of", "MK", "MKD", 807},
    {"Madagascar", "MG", "MDG", 450},
    {"Malawi", "MW", "MWI", 454},
    {"Malaysia", "MY", "MYS", 458},
    {"Maldives", "MV", "MDV", 462},
    {"Mali", "ML", "MLI", 466},
    {"Malta", "MT", "MLT", 470},
    {"Marshall Islands", "MH", "MHL", 584},
    {"Martinique", "MQ", "MTQ", 474},
    {"Mauritania", "MR", "MRT", 478},
    {"Mauritius", "MU", "MUS", 480},
    {"Mayotte", "YT", "MYT", 175},
    {"Mexico", "MX", "MEX", 484},
    {"Micronesia, Federated States of", "FM", "FSM", 583},
    {"Moldova, Republic of", "MD", "MDA", 498},
    {"Monaco", "MC", "MCO", 492},
    {"Mongolia", "MN", "MNG", 496},
    {"Montenegro", "ME", "MNE", 499},
    {"Montserrat", "MS", "MSR", 500},
    {"Morocco", "MA", "MAR", 504},
    {"Mozambique", "MZ", "MOZ", 508},
    {"Myanmar", "MM", "MMR", 104},
    {"Namibia", "NA", "NAM", 516},
    {"Nauru", "NR", "NRU", 520},
    {"Nepal", "NP", "NPL", 524},
    {"Netherlands", "NL", "NLD", 528},
    {"Netherlands Antilles", "AN", "ANT", 530},
    {"New Caledonia", "NC", "NCL", 540},
    {"New Zealand", "NZ", "NZL", 554},
    {"Nicaragua", "NI", "NIC", 558},
    {"Niger", "NE", "NER", 562},
    {"Nigeria", "NG", "NGA", 566},
    {"Niue", "NU", "NIU", 570},
    {"Norfolk Island", "NF", "NFK", 574},
    {"Northern Mariana Islands", "MP", "MNP", 580},
    {"Norway", "NO", "NOR", 578},
    {"Oman", "OM", "OMN", 512},
    {"Pakistan", "PK", "PAK", 586},
    {"Palau", "PW", "PLW", 585},
    {"Palestinian Territory, Occupied", "PS", "PSE", 275},
    {"Panama", "PA", "PAN", 591},
    {"Papua New Guinea", "PG", "PNG", 598},
    {"Paraguay", "PY", "PRY", 600},
    {"Peru", "PE", "PER", 604},
    {"Philippines", "PH", "PHL", 608},
    {"Pitcairn", "PN", "PCN", 612},
    {"Poland", "PL", "POL", 616},
    {"Portugal", "PT", "PRT", 620},
    {"Puerto Rico", "PR", "PRI", 630},
    {"Qatar", "QA", "QAT", 634},
    {"Reunion", "RE", "REU", 638},
    {"Romania", "RO", "ROU", 642},
    {"Russian Federation", "RU", "RUS", 643},
    {"Rwanda", "RW", "RWA", 646},
    {"Saint Barthelemy", "BL", "BLM", 652},
    {"Saint Helena, Ascension and Tristan da Cunha", "SH", "SHN", 654},
    {"Saint Kitts and Nevis", "KN", "KNA", 659},
    {"Saint Lucia", "LC", "LCA", 662},
    {"Saint Martin (French part)", "MF", "MAF", 663},
    {"Saint Pierre and Miquelon", "PM", "SPM", 666},
    {"Saint Vincent and the Grenadines", "VC", "VCT", 670},
    {"Samoa", "WS", "WSM", 882},
    {"San Marino", "SM", "SMR", 674},
    {"Sao Tome and Principe", "ST", "STP", 678},
    {"Saudi Arabia", "SA", "SAU", 682},
    {"Senegal", "SN", "SEN", 686},
    {"Serbia", "RS", "SRB", 688},
    {"Seychelles", "SC", "SYC", 690},
    {"Sierra Leone", "SL", "SLE", 694},
    {"Singapore", "SG", "SGP", 702},
    {"Slovakia", "SK", "SVK", 703},
    {"Slovenia", "SI", "SVN", 705},
    {"Solomon Islands", "SB", "SLB", 90},
    {"Somalia", "SO", "SOM", 706},
    {"South Africa", "ZA", "ZAF", 710},
    {"South Georgia and the South Sandwich Islands", "GS", "SGS", 239},
    {"Spain", "ES", "ESP", 724},
    {"Sri Lanka", "LK", "LKA", 144},
    {"Sudan", "SD", "SDN", 736},
    {"Suriname", "SR", "SUR", 740},
    {"Svalbard and Jan Mayen", "SJ", "SJM", 744},
    {"Swaziland", "SZ", "SWZ", 748},
    {"Sweden", "SE", "SWE", 752},
    {"Switzerland", "CH", "CHE", 756},
    {"Syrian Arab Republic", "SY", "SYR", 760},
    {"Taiwan", "TW", "TWN", 158},
    {"Tajikistan", "TJ", "TJK", 762},
    {"Tanzania, United Republic of", "TZ", "TZA", 834},
    {"Thailand", "TH", "THA", 764},
    {"Timor-Leste", "TL", "TLS", 626},
    {"Togo", "TG", "TGO", 768},
    {"Tokelau", "TK", "TKL", 772},
    {"Tonga", "TO", "TON", 776},
    {"Trinidad and Tobago", "TT", "TTO", 780},
    {"Tunisia", "TN", "TUN", 788},
    {"Turkey", "TR", "TUR", 792},
    {"Turkmenistan", "TM", "TKM", 795},
    {"Turks and Caicos Islands", "TC", "TCA", 796},
    {"Tuvalu", "TV", "TUV", 798},
    {"Uganda", "UG", "UGA", 800},
    {"Ukraine", "UA", "UKR", 804},
    {"United Arab Emirates", "AE", "ARE", 784},
    {"United Kingdom", "GB", "GBR", 826},
    {"United States", "US", "USA", 840},
    {"United States Minor Outlying Islands", "UM", "UMI", 581},
    {"Uruguay", "UY", "URY", 858},
    {"Uzbekistan", "UZ", "UZB", 860},
    {"Vanuatu", "VU", "VUT", 548},
    {"Venezuela", "VE", "VEN", 862},
    {"Vietnam", "VN", "VNM", 704},
    {"Virgin Islands, British", "VG", "VGB", 92},
    {"Virgin Islands, U.S.", "VI", "VIR", 850},
    {"Wallis and Futuna", "WF", "WLF", 876},
    {"Western Sahara", "EH", "ESH", 732},
    {"Yemen", "YE", "YEM", 887},
    {"Zambia", "ZM", "ZMB", 894},
    {"Zimbabwe", "ZW", "ZWE", 716},
};

// Rows 0-488: ISO 639-2, ordered by the two-letter code where there is one and by the three-letter
// code otherwise, the two kinds of key merged into one ascending order. Rows 489-491: regional tags.
constexpr CountryInformation::Language kLanguages[] = {
    {"aa", "aar", "Afar"},
    {"ab", "abk", "Abkhazian"},
    {"--", "ace", "Achinese"},
    {"--", "ach", "Acoli"},
    {"--", "ada", "Adangme"},
    {"--", "ady", "Adyghe"},
    {"ae", "ave", "Avestan"},
    {"af", "afr", "Afrikaans"},
    {"--", "afa", "Afro-Asiatic languages"},
    {"--", "afh", "Afrihili"},
    {"--", "ain", "Ainu"},
    {"ak", "aka", "Akan"},
    {"--", "akk", "Akkadian"},
    {"--", "ale", "Aleut"},
    {"--", "alg", "Algonquian languages"},
    {"--", "alt", "Southern Altai"},
    {"am", "amh", "Amharic"},
    {"an", "arg", "Aragonese"},
    {"--", "ang", "English, Old (ca.450-1100)"},
    {"--", "anp", "Angika"},
    {"--", "apa", "Apache languages"},
    {"ar", "ara", "Arabic"},
    {"--", "arc", "Official Aramaic"},
    {"--", "arn", "Mapudungun"},
    {"--", "arp", "Arapaho"},
    {"--", "art", "Artificial languages"},
    {"--", "arw", "Arawak"},
    {"as", "asm", "Assamese"},
    {"--", "ast", "Asturian"},
    {"--", "ath", "Athapascan languages"},
    {"--", "aus", "Australian languages"},
    {"av", "ava", "Avaric"},
    {"--", "awa", "Awadhi"},
    {"ay", "aym", "Aymara"},
    {"az", "aze", "Azerbaijani"},
    {"ba", "bak", "Bashkir"},
    {"--", "bad", "Banda languages"},
    {"--", "bai", "Bamileke languages"},
    {"--", "bal", "Baluchi"},
    {"--", "ban", "Balinese"},
    {"--", "bas", "Basa"},
    {"--", "bat", "Baltic languages"},
    {"be", "bel", "Belarusian"},
    {"--", "bej", "Beja"},
    {"--", "bem", "Bemba"},
    {"--", "ber", "Berber languages"},
    {"bg", "bul", "Bulgarian"},
    {"bh", "bih", "Bihari languages"},
    {"--", "bho", "Bhojpuri"},
    {"bi", "bis", "Bislama"},
    {"--", "bik", "Bikol"},
    {"--", "bin", "Bini"},
    {"--", "bla", "Siksika"},
    {"bm", "bam", "Bambara"},
    {"bn", "ben", "Bengali"},
    {"--", "bnt", "Bantu languages"},
    {"bo", "bod", "Tibetan"},
    {"br", "bre", "Breton"},
    {"--", "bra", "Braj"},
    {"bs", "bos", "Bosnian"},
    {"--", "btk", "Batak languages"},
    {"--", "bua", "Buriat"},
    {"--", "bug", "Buginese"},
    {"--", "byn", "Blin"},
    {"ca", "cat", "Catalan"},
    {"--", "cad", "Caddo"},
    {"--", "cai", "Central American Indian languages"},
    {"--", "car", "Galibi Carib"},
    {"--", "cau", "Caucasian languages"},
    {"--", "cch", "Atsam"},
    {"ce", "che", "Chechen"},
    {"--", "ceb", "Cebuano"},
    {"--", "cel", "Celtic languages"},
    {"ch", "cha", "Chamorro"},
    {"--", "chb", "Chibcha"},
    {"--", "chg", "Chagatai"},
    {"--", "chk", "Chuukese"},
    {"--", "chm", "Mari"},
    {"--", "chn", "Chinook jargon"},
    {"--", "cho", "Choctaw"},
    {"--", "chp", "Chipewyan"},
    {"--", "chr", "Cherokee"},
    {"--", "chy", "Cheyenne"},
    {"--", "cmc", "Chamic languages"},
    {"co", "cos", "Corsican"},
    {"--", "cop", "Coptic"},
    {"--", "cpe", "Creoles and pidgins, English based"},
    {"--", "cpf", "Creoles and pidgins, French-based"},
    {"--", "cpp", "Creoles and pidgins, Portuguese-based"},
    {"cr", "cre", "Cree"},
    {"--", "crh", "Crimean Tatar"},
    {"--", "crp", "Creoles and pidgins"},
    {"cs", "ces", "Czech"},
    {"--", "csb", "Kashubian"},
    {"cu", "chu", "Church Slavic"},
    {"--", "cus", "Cushitic languages"},
    {"cv", "chv", "Chuvash"},
    {"cy", "cym", "Welsh"},
    {"da", "dan", "Danish"},
    {"--", "dak", "Dakota"},
    {"--", "dar", "Dargwa"},
    {"--", "day", "Land Dayak languages"},
    {"de", "deu", "German"},
    {"--", "del", "Delaware"},
    {"--", "den", "Slave (Athapascan)"},
    {"--", "dgr", "Dogrib"},
    {"--", "din", "Dinka"},
    {"--", "doi", "Dogri"},
    {"--", "dra", "Dravidian languages"},
    {"--", "dsb", "Lower Sorbian"},
    {"--", "dua", "Duala"},
    {"--", "dum", "Dutch, Middle (ca.1050-1350)"},
    {"dv", "div", "Divehi"},
    {"--", "dyu", "Dyula"},
    {"dz", "dzo", "Dzongkha"},
    {"ee", "ewe", "Ewe"},
    {"--", "efi", "Efik"},
    {"--", "egy", "Egyptian (Ancient)"},
    {"--", "eka", "Ekajuk"},
    {"el", "ell", "Greek, Modern (1453-)"},
    {"--", "elx", "Elamite"},
    {"en", "eng", "English"},
    {"--", "enm", "English, Middle (1100-1500)"},
    {"eo", "epo", "Esperanto"},
    {"es", "spa", "Spanish"},
    {"et", "est", "Estonian"},
    {"eu", "eus", "Basque"},
    {"--", "ewo", "Ewondo"},
    {"fa", "fas", "Persian"},
    {"--", "fan", "Fang"},
    {"--", "fat", "Fanti"},
    {"ff", "ful", "Fulah"},
    {"fi", "fin", "Finnish"},
    {"--", "fil", "Filipino"},
    {"--", "fiu", "Finno-Ugrian languages"},
    {"fj", "fij", "Fijian"},
    {"fo", "fao", "Faroese"},
    {"--", "fon", "Fon"},
    {"fr", "fra", "French"},
    {"--", "frm", "French, Middle (ca.1400-1600)"},
    {"--", "fro", "French, Old (842-ca.1400)"},
    {"--", "frr", "Northern Frisian"},
    {"--", "frs", "Eastern Frisian"},
    {"--", "fur", "Friulian"},
    {"fy", "fry", "Western Frisian"},
    {"ga", "gle", "Irish"},
    {"--", "gaa", "Ga"},
    {"--", "gay", "Gayo"},
    {"--", "gba", "Gbaya"},
    {"gd", "gla", "Gaelic"},
    {"--", "gem", "Germanic languages"},
    {"--", "gez", "Geez"},
    {"--", "gil", "Gilbertese"},
    {"gl", "glg", "Galician"},
    {"--", "gmh", "German, Middle High (ca.1050-1500)"},
    {"gn", "grn", "Guarani"},
    {"--", "goh", "German, Old High (ca.750-1050)"},
    {"--", "gon", "Gondi"},
    {"--", "gor", "Gorontalo"},
    {"--", "got", "Gothic"},
    {"--", "grb", "Grebo"},
    {"--", "grc", "Greek, Ancient (to 1453)"},
    {"--", "gsw", "Swiss German"},
    {"gu", "guj", "Gujarati"},
    {"gv", "glv", "Manx"},
    {"--", "gwi", "Gwich'in"},
    {"ha", "hau", "Hausa"},
    {"--", "hai", "Haida"},
    {"--", "haw", "Hawaiian"},
    {"he", "heb", "Hebrew"},
    {"hi", "hin", "Hindi"},
    {"--", "hil", "Hiligaynon"},
    {"--", "him", "Himachali languages"},
    {"--", "hit", "Hittite"},
    {"--", "hmn", "Hmong"},
    {"ho", "hmo", "Hiri Motu"},
    {"hr", "hrv", "Croatian"},
    {"--", "hsb", "Upper Sorbian"},
    {"ht", "hat", "Haitian"},
    {"hu", "hun", "Hungarian"},
    {"--", "hup", "Hupa"},
    {"hy", "hye", "Armenian"},
    {"hz", "her", "Herero"},
    {"ia", "ina", "Interlingua"},
    {"--", "iba", "Iban"},
    {"id", "ind", "Indonesian"},
    {"ie", "ile", "Interlingue"},
    {"ig", "ibo", "Igbo"},
    {"ii", "iii", "Sichuan Yi"},
    {"--", "ijo", "Ijo languages"},
    {"ik", "ipk", "Inupiaq"},
    {"--", "ilo", "Iloko"},
    {"--", "inc", "Indic languages"},
    {"--", "ine", "Indo-European languages"},
    {"--", "inh", "Ingush"},
    {"io", "ido", "Ido"},
    {"--", "ira", "Iranian languages"},
    {"--", "iro", "Iroquoian languages"},
    {"is", "isl", "Icelandic"},
    {"it", "ita", "Italian"},
    {"iu", "iku", "Inuktitut"},
    {"ja", "jpn", "Japanese"},
    {"--", "jbo", "Lojban"},
    {"--", "jpr", "Judeo-Persian"},
    {"--", "jrb", "Judeo-Arabic"},
    {"jv", "jav", "Javanese"},
    {"ka", "kat", "Georgian"},
    {"--", "kaa", "Kara-Kalpak"},
    {"--", "kab", "Kabyle"},
    {"--", "kac", "Kachin"},
    {"--", "kaj", "Jju"},
    {"--", "kam", "Kamba"},
    {"--", "kar", "Karen languages"},
    {"--", "kaw", "Kawi"},
    {"--", "kbd", "Kabardian"},
    {"--", "kcg", "Tyap"},
    {"--", "kfo", "Koro"},
    {"kg", "kon", "Kongo"},
    {"--", "kha", "Khasi"},
    {"--", "khi", "Khoisan languages"},
    {"--", "kho", "Khotanese"},
    {"ki", "kik", "Kikuyu"},
    {"kj", "kua", "Kuanyama"},
    {"kk", "kaz", "Kazakh"},
    {"kl", "kal", "Kalaallisut"},
    {"km", "khm", "Central Khmer"},
    {"--", "kmb", "Kimbundu"},
    {"kn", "kan", "Kannada"},
    {"ko", "kor", "Korean"},
    {"--", "kok", "Konkani"},
    {"--", "kos", "Kosraean"},
    {"--", "kpe", "Kpelle"},
    {"kr", "kau", "Kanuri"},
    {"--", "krc", "Karachay-Balkar"},
    {"--", "krl", "Karelian"},
    {"--", "kro", "Kru languages"},
    {"--", "kru", "Kurukh"},
    {"ks", "kas", "Kashmiri"},
    {"ku", "kur", "Kurdish"},
    {"--", "kum", "Kumyk"},
    {"--", "kut", "Kutenai"},
    {"kv", "kom", "Komi"},
    {"kw", "cor", "Cornish"},
    {"ky", "kir", "Kirghiz"},
    {"la", "lat", "Latin"},
    {"--", "lad", "Ladino"},
    {"--", "lah", "Lahnda"},
    {"--", "lam", "Lamba"},
    {"lb", "ltz", "Luxembourgish"},
    {"--", "lez", "Lezghian"},
    {"lg", "lug", "Ganda"},
    {"li", "lim", "Limburgan"},
    {"ln", "lin", "Lingala"},
    {"lo", "lao", "Lao"},
    {"--", "lol", "Mongo"},
    {"--", "loz", "Lozi"},
    {"lt", "lit", "Lithuanian"},
    {"lu", "lub", "Luba-Katanga"},
    {"--", "lua", "Luba-Lulua"},
    {"--", "lui", "Luiseno"},
    {"--", "lun", "Lunda"},
    {"--", "luo", "Luo (Kenya and Tanzania)"},
    {"--", "lus", "Lushai"},
    {"lv", "lav", "Latvian"},
    {"--", "mad", "Madurese"},
    {"--", "mag", "Magahi"},
    {"--", "mai", "Maithili"},
    {"--", "mak", "Makasar"},
    {"--", "man", "Mandingo"},
    {"--", "map", "Austronesian languages"},
    {"--", "mas", "Masai"},
    {"--", "mdf", "Moksha"},
    {"--", "mdr", "Mandar"},
    {"--", "men", "Mende"},
    {"mg", "mlg", "Malagasy"},
    {"--", "mga", "Irish, Middle (900-1200)"},
    {"mh", "mah", "Marshallese"},
    {"mi", "mri", "Maori"},
    {"--", "mic", "Mi'kmaq"},
    {"--", "min", "Minangkabau"},
    {"--", "mis", "Uncoded languages"},
    {"mk", "mkd", "Macedonian"},
    {"--", "mkh", "Mon-Khmer languages"},
    {"ml", "mal", "Malayalam"},
    {"mn", "mon", "Mongolian"},
    {"--", "mnc", "Manchu"},
    {"--", "mni", "Manipuri"},
    {"--", "mno", "Manobo languages"},
    {"mo", "mol", "Moldavian"},
    {"--", "moh", "Mohawk"},
    {"--", "mos", "Mossi"},
    {"mr", "mar", "Marathi"},
    {"ms", "msa", "Malay"},
    {"mt", "mlt", "Maltese"},
    {"--", "mul", "Multiple languages"},
    {"--", "mun", "Munda languages"},
    {"--", "mus", "Creek"},
    {"--", "mwl", "Mirandese"},
    {"--", "mwr", "Marwari"},
    {"my", "mya", "Burmese"},
    {"--", "myn", "Mayan languages"},
    {"--", "myv", "Erzya"},
    {"na", "nau", "Nauru"},
    {"--", "nah", "Nahuatl languages"},
    {"--", "nai", "North American Indian languages"},
    {"--", "nap", "Neapolitan"},
    {"nb", "nob", "Norwegian Bokmal"},
    {"nd", "nde", "North Ndebele"},
    {"--", "nds", "Low German"},
    {"ne", "nep", "Nepali"},
    {"--", "new", "Nepal Bhasa"},
    {"ng", "ndo", "Ndonga"},
    {"--", "nia", "Nias"},
    {"--", "nic", "Niger-Kordofanian languages"},
    {"--", "niu", "Niuean"},
    {"nl", "nld", "Dutch"},
    {"nn", "nno", "Norwegian Nynorsk"},
    {"no", "nor", "Norwegian"},
    {"--", "nog", "Nogai"},
    {"--", "non", "Norse, Old"},
    {"--", "nqo", "N'Ko"},
    {"nr", "nbl", "South Ndebele"},
    {"--", "nso", "Pedi"},
    {"--", "nub", "Nubian languages"},
    {"nv", "nav", "Navajo"},
    {"--", "nwc", "Classical Newari"},
    {"ny", "nya", "Chichewa"},
    {"--", "nym", "Nyamwezi"},
    {"--", "nyn", "Nyankole"},
    {"--", "nyo", "Nyoro"},
    {"--", "nzi", "Nzima"},
    {"oc", "oci", "Occitan (post 1500)"},
    {"oj", "oji", "Ojibwa"},
    {"om", "orm", "Oromo"},
    {"or", "ori", "Oriya"},
    {"os", "oss", "Ossetian"},
    {"--", "osa", "Osage"},
    {"--", "ota", "Turkish, Ottoman (1500-1928)"},
    {"--", "oto", "Otomian languages"},
    {"pa", "pan", "Panjabi"},
    {"--", "paa", "Papuan languages"},
    {"--", "pag", "Pangasinan"},
    {"--", "pal", "Pahlavi"},
    {"--", "pam", "Pampanga"},
    {"--", "pap", "Papiamento"},
    {"--", "pau", "Palauan"},
    {"--", "peo", "Persian, Old (ca.600-400 B.C.)"},
    {"--", "phi", "Philippine languages"},
    {"--", "phn", "Phoenician"},
    {"pi", "pli", "Pali"},
    {"pl", "pol", "Polish"},
    {"--", "pon", "Pohnpeian"},
    {"--", "pra", "Prakrit languages"},
    {"--", "pro", "Provencal, Old (to 1500)"},
    {"ps", "pus", "Pushto"},
    {"pt", "por", "Portuguese(Brazil)"},
    {"qu", "que", "Quechua"},
    {"--", "raj", "Rajasthani"},
    {"--", "rap", "Rapanui"},
    {"--", "rar", "Rarotongan"},
    {"rm", "roh", "Romansh"},
    {"rn", "run", "Rundi"},
    {"ro", "ron", "Romanian"},
    {"--", "roa", "Romance languages"},
    {"--", "rom", "Romany"},
    {"ru", "rus", "Russian"},
    {"--", "rup", "Aromanian"},
    {"rw", "kin", "Kinyarwanda"},
    {"sa", "san", "Sanskrit"},
    {"--", "sad", "Sandawe"},
    {"--", "sah", "Yakut"},
    {"--", "sai", "South American Indian languages"},
    {"--", "sal", "Salishan languages"},
    {"--", "sam", "Samaritan Aramaic"},
    {"--", "sas", "Sasak"},
    {"--", "sat", "Santali"},
    {"sc", "srd", "Sardinian"},
    {"--", "scn", "Sicilian"},
    {"--", "sco", "Scots"},
    {"sd", "snd", "Sindhi"},
    {"se", "sme", "Northern Sami"},
    {"--", "sel", "Selkup"},
    {"--", "sem", "Semitic languages"},
    {"sg", "sag", "Sango"},
    {"--", "sga", "Irish, Old (to 900)"},
    {"--", "sgn", "Sign Languages"},
    {"--", "shn", "Shan"},
    {"si", "sin", "Sinhala"},
    {"--", "sid", "Sidamo"},
    {"--", "sio", "Siouan languages"},
    {"--", "sit", "Sino-Tibetan languages"},
    {"sk", "slk", "Slovak"},
    {"sl", "slv", "Slovenian"},
    {"--", "sla", "Slavic languages"},
    {"sm", "smo", "Samoan"},
    {"--", "sma", "Southern Sami"},
    {"--", "smi", "Sami languages"},
    {"--", "smj", "Lule Sami"},
    {"--", "smn", "Inari Sami"},
    {"--", "sms", "Skolt Sami"},
    {"sn", "sna", "Shona"},
    {"--", "snk", "Soninke"},
    {"so", "som", "Somali"},
    {"--", "sog", "Sogdian"},
    {"--", "son", "Songhai languages"},
    {"sq", "sqi", "Albanian"},
    {"sr", "srp", "Serbian"},
    {"--", "srn", "Sranan Tongo"},
    {"--", "srr", "Serer"},
    {"ss", "ssw", "Swati"},
    {"--", "ssa", "Nilo-Saharan languages"},
    {"st", "sot", "Sotho, Southern"},
    {"su", "sun", "Sundanese"},
    {"--", "suk", "Sukuma"},
    {"--", "sus", "Susu"},
    {"--", "sux", "Sumerian"},
    {"sv", "swe", "Swedish"},
    {"sw", "swa", "Swahili"},
    {"--", "syc", "Classical Syriac"},
    {"--", "syr", "Syriac"},
    {"ta", "tam", "Tamil"},
    {"--", "tai", "Tai languages"},
    {"te", "tel", "Telugu"},
    {"--", "tem", "Timne"},
    {"--", "ter", "Tereno"},
    {"--", "tet", "Tetum"},
    {"tg", "tgk", "Tajik"},
    {"th", "tha", "Thai"},
    {"ti", "tir", "Tigrinya"},
    {"--", "tig", "Tigre"},
    {"--", "tiv", "Tiv"},
    {"tk", "tuk", "Turkmen"},
    {"--", "tkl", "Tokelau"},
    {"tl", "tgl", "Tagalog"},
    {"--", "tlh", "Klingon"},
    {"--", "tli", "Tlingit"},
    {"--", "tmh", "Tamashek"},
    {"tn", "tsn", "Tswana"},
    {"to", "ton", "Tonga (Tonga Islands)"},
    {"--", "tog", "Tonga (Nyasa)"},
    {"--", "tpi", "Tok Pisin"},
    {"tr", "tur", "Turkish"},
    {"ts", "tso", "Tsonga"},
    {"--", "tsi", "Tsimshian"},
    {"tt", "tat", "Tatar"},
    {"--", "tum", "Tumbuka"},
    {"--", "tup", "Tupi languages"},
    {"--", "tut", "Altaic languages"},
    {"--", "tvl", "Tuvalu"},
    {"tw", "twi", "Twi"},
    {"ty", "tah", "Tahitian"},
    {"--", "tyv", "Tuvinian"},
    {"--", "udm", "Udmurt"},
    {"ug", "uig", "Uighur"},
    {"--", "uga", "Ugaritic"},
    {"uk", "ukr", "Ukrainian"},
    {"--", "umb", "Umbundu"},
    {"--", "und", "Undetermined"},
    {"ur", "urd", "Urdu"},
    {"uz", "uzb", "Uzbek"},
    {"--", "vai", "Vai"},
    {"ve", "ven", "Venda"},
    {"vi", "vie", "Vietnamese"},
    {"vo", "vol", "Volapuk"},
    {"--", "vot", "Votic"},
    {"wa", "wln", "Walloon"},
    {"--", "wak", "Wakashan languages"},
    {"--", "wal", "Wolaitta"},
    {"--", "war", "Waray"},
    {"--", "was", "Washo"},
    {"--", "wen", "Sorbian languages"},
    {"wo", "wol", "Wolof"},
    {"--", "xal", "Kalmyk"},
    {"xh", "xho", "Xhosa"},
    {"--", "yao", "Yao"},
    {"--", "yap", "Yapese"},
    {"yi", "yid", "Yiddish"},
    {"yo", "yor", "Yoruba"},
    {"--", "ypk", "Yupik languages"},
    {"za", "zha", "Zhuang"},
    {"--", "zap", "Zapotec"},
    {"--", "zbl", "Blissymbols"},
    {"--", "zen", "Zenaga"},
    {"zh", "zho", "Chinese"},
    {"--", "znd", "Zande languages"},
    {"zu", "zul", "Zulu"},
    {"--", "zun", "Zuni"},
    {"--", "zxx", "No linguistic content"},
    {"--", "zza", "Zaza"},
    {"pt-PT", "por", "Portuguese(Portugal)"},
    {"zh-Hans", "zho", "Chinese Simplified"},
    {"zh-Hant", "chi", "Chinese Traditional"},
};

// These counts come from the tables themselves. kCountryCount bounds countryRow's scan and
// flagNumber's range check, and kLanguageCount bounds languageRow's scan.
constexpr int kCountryCount = static_cast<int>(std::size(kCountries));
constexpr int kLanguageCount = static_cast<int>(std::size(kLanguages));
// The assert pins both row counts, so adding or removing a table row fails the build until the
// numbers here are changed. flagNumber's array size follows kCountryCount.
static_assert(kCountryCount == 246 && kLanguageCount == 492);

// The locale's texts are cut to this many bytes before they are compared.
constexpr size_t kLocaleTextLimit = 9;

// Both views must have equal length and the same letters under ASCII tolower. The cast to unsigned
// char keeps bytes above 127 from reaching std::tolower as negative values, which it does not
// accept. So "us" equals "US", but "US" does not equal "USA".
bool sameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The first `n` characters of `code`, or nothing when it is shorter.
std::optional<std::string_view> head(std::string_view code, size_t n) {
  // A shorter code gives nothing, so "U" never matches a two-letter column. A longer one is cut,
  // so "USA" tried as type 0 becomes "US".
  if (code.size() < n) return std::nullopt;
  return code.substr(0, n);
}

// Type 0 compares the first two letters with alpha-2, type 1 the first three with alpha-3, and
// type 2 the decimal number with the numeric column. Any other type matches no row.
std::optional<int> countryRow(std::string_view code, int type) {
  // This is a linear scan of all rows on every call. The first row that matches is the answer.
  for (int row = 0; row < kCountryCount; ++row) {
    const auto& c = kCountries[row];
    bool match = false;
    if (type == 0) {
      auto h = head(code, 2);
      match = h && sameLetters(*h, c.alpha2);
    } else if (type == 1) {
      auto h = head(code, 3);
      match = h && sameLetters(*h, c.alpha3);
    } else if (type == 2) {
      // strtol reads the leading digits of the whole code and yields 0 when there are none. No row
      // has 0, so "abc" finds nothing, while "840x" finds the row with 840 (United States).
      match = std::strtol(std::string(code).c_str(), nullptr, 10) == c.numeric;
    }
    if (match) return row;
  }
  return std::nullopt;
}

// Type 0: the first row whose two-letter column begins with the whole code (so "zh" finds "zh"
// before "zh-Hans", and a longer tag such as "en-GB" finds nothing). Type 1: the three-letter code.
std::optional<int> languageRow(std::string_view code, int type) {
  for (int row = 0; row < kLanguageCount; ++row) {
    const auto& l = kLanguages[row];
    bool match = false;
    if (type == 0) {
      std::string_view column = l.twoLetter;
      // This is a prefix test. "pt" matches the "pt" row (Portuguese(Brazil)) before the later
      // "pt-PT" row, and "zh-hans" matches "zh-Hans" regardless of case. An empty code matches the
      // first row, "aa".
      match = code.size() <= column.size() && sameLetters(column.substr(0, code.size()), code);
    } else if (type == 1) {
      auto h = head(code, 3);
      // Only the first three letters count. "zho" finds the plain Chinese row ahead of "zh-Hans",
      // and "chi" finds just the "zh-Hant" row.
      match = h && sameLetters(*h, l.threeLetter);
    }
    if (match) return row;
  }
  return std::nullopt;
}

// A copy of a rectangle of `sheet` (top-left pixel coordinates); null when it does not lie inside.
std::shared_ptr<ui::Image> cut(const ui::Image& sheet, int x, int y, int w, int h) {
  const auto& texture = sheet.texture();
  // With no texture or no surface behind the image, there is nothing to copy, and null results.
  SDL_Surface* src = texture ? texture->surface() : nullptr;
  // The rectangle must lie wholly inside the source, so a flag cell reaching past the sheet's edge
  // gives null rather than a partial image.
  if (!src || x < 0 || y < 0 || x + w > src->w || y + h > src->h) return nullptr;
  // The copy takes the source's pixel format, so rows can be copied byte for byte without
  // conversion. Failing to create it also gives null.
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, src->format->format);
  if (!dst) return nullptr;
  // Both surfaces are locked around direct pixel access, as SDL requires for surfaces that must be
  // locked. They are unlocked in reverse order below.
  SDL_LockSurface(src);
  SDL_LockSurface(dst);
  // This is the source's bytes per pixel. Since the copy shares the format, the same count serves
  // both sides.
  const int bpp = src->format->BytesPerPixel;
  // The copy goes row by row because each surface has its own pitch, which may exceed width times
  // bytes per pixel. Each row moves w * bpp bytes, starting at byte x * bpp of source row y + row.
  for (int row = 0; row < h; ++row)
    std::memcpy(static_cast<uint8_t*>(dst->pixels) + row * dst->pitch,
                static_cast<const uint8_t*>(src->pixels) + (y + row) * src->pitch + x * bpp, size_t(w * bpp));
  SDL_UnlockSurface(dst);
  SDL_UnlockSurface(src);
  // The new surface is handed to a texture, and the texture is wrapped as an image.
  return ui::Image::imageWithTexture(engine::Texture::createWithSurface(dst));
}

}  // namespace

// The span views the table itself, which has static storage, so it stays valid for the whole
// program.
std::span<const CountryInformation::Country> CountryInformation::countries() { return kCountries; }

// The span views the static language table, whose row indexes are the ones indexLanguage_ and
// languageRow use.
std::span<const CountryInformation::Language> CountryInformation::languages() { return kLanguages; }

// Maps a country row to its position when all rows are sorted by alpha-2. Afghanistan (row 0,
// "AF") gets 2, since "AD" and "AE" sort before it, and Andorra ("AD") gets 0.
int CountryInformation::flagNumber(int countryRow) {
  // The table is built once, on the first call, as a function-local static. C++ runs that
  // initialization once even when first calls happen concurrently.
  static const std::array<int, kCountryCount> numbers = [] {
    std::array<int, kCountryCount> order{}, out{};
    for (int i = 0; i < kCountryCount; ++i) order[size_t(i)] = i;
    // Row indexes are sorted by their alpha-2 text with strcmp, byte by byte. The codes are
    // upper-case ASCII, so this is alphabetical order.
    std::sort(order.begin(), order.end(),
              [](int a, int b) { return std::strcmp(kCountries[a].alpha2, kCountries[b].alpha2) < 0; });
    // This inverts the sorted order. order[pos] is the row at position pos, so out[row] becomes
    // that row's position.
    for (int pos = 0; pos < kCountryCount; ++pos) out[size_t(order[size_t(pos)])] = pos;
    return out;
  }();
  // Rows outside 0-245 give -1, which flagImage turns into null.
  return countryRow >= 0 && countryRow < kCountryCount ? numbers[size_t(countryRow)] : -1;
}

std::shared_ptr<CountryInformation> CountryInformation::create() {
  // Allocates the object. The country and language rows are set afterwards by initialize() or by
  // the explicit-code initializer.
  return std::shared_ptr<CountryInformation>(new CountryInformation());
}

// Returns 1 when both the country and the language steps ran. It returns 0 when the device gives
// no country, in which case nothing changes. It also returns 0 when there is no usable language
// list, in which case the country step has already taken effect.
int CountryInformation::initialize() {
  std::optional<std::string> country = deviceCountryCode();
  if (!country) return 0;
  // The code is cut to 9 bytes before matching, and only its first two letters decide, so "US" and
  // "usa" both find the United States.
  std::string_view code = std::string_view(*country).substr(0, kLocaleTextLimit);
  // No match keeps an earlier choice. Only when no country has been chosen yet (negative index_)
  // does it fall back to kDefaultCountry.
  if (auto row = countryRow(code, 0)) index_ = *row;
  else if (index_ < 0) index_ = kDefaultCountry;

  std::optional<std::vector<std::string>> preferred = preferredLanguages();
  if (!preferred || preferred->empty()) return 0;
  // Only the first preferred tag counts, cut to 9 bytes. "zh-Hans" finds its own row. "en-US"
  // matches no row, because it is longer than "en" and fits no longer column, so it gives
  // kDefaultLanguage.
  std::string_view tag = std::string_view(preferred->front()).substr(0, kLocaleTextLimit);
  // Unlike the country, an unmatched language replaces any earlier choice with the default.
  indexLanguage_ = languageRow(tag, 0).value_or(kDefaultLanguage);
  return 1;
}

// Sets the rows from explicit codes: country type 0-2 and language type 0-1, with the meanings of
// countryRow and languageRow. A missing code or an out-of-range type returns false at once and
// leaves both rows as they were.
bool CountryInformation::initializeWithCountryCode_countryCodeType_languageCode_languageCodeType(
    const std::optional<std::string>& countryCode, int countryCodeType, const std::optional<std::string>& languageCode,
    int languageCodeType) {
  if (!countryCode || !languageCode || countryCodeType < 0 || countryCodeType > 2 || languageCodeType < 0 ||
      languageCodeType > 1)
    return false;
  // An unmatched country keeps the earlier row. If there is none, the call fails before the
  // language is looked at.
  if (auto row = countryRow(*countryCode, countryCodeType)) index_ = *row;
  else if (index_ < 0) return false;
  // An unmatched language also keeps the earlier row, so the result is true whenever some language
  // row is set, even if this code found none. The country may have changed even when false is
  // returned.
  if (auto row = languageRow(*languageCode, languageCodeType)) indexLanguage_ = *row;
  return indexLanguage_ >= 0;
}

// Type 0 gives alpha-2, type 1 alpha-3, and type 2 the numeric code in decimal without leading
// zeros (Afghanistan gives "4"). Other types, and an unset country, give nullopt.
std::optional<std::string> CountryInformation::getCountryCode(int type) const {
  // A negative index_ means no country is chosen; any other value indexes kCountries directly.
  if (index_ < 0) return std::nullopt;
  const Country& c = kCountries[index_];
  switch (type) {
    case 0: return c.alpha2;
    case 1: return c.alpha3;
    case 2: return std::to_string(c.numeric);
    default: return std::nullopt;
  }
}

// Gives the table name of the chosen country, or nullopt when none is chosen.
std::optional<std::string> CountryInformation::getCountryName() const {
  if (index_ < 0) return std::nullopt;
  return kCountries[index_].name;
}

// Type 0 gives the two-letter column. That column is "--" for rows without a two-letter code, and
// a regional tag such as "zh-Hans" for rows 489-491. Type 1 gives the three-letter code.
std::optional<std::string> CountryInformation::getLanguageCode(int type) const {
  // A negative indexLanguage_ means no language is chosen; any other value indexes kLanguages
  // directly.
  if (indexLanguage_ < 0) return std::nullopt;
  switch (type) {
    case 0: return kLanguages[indexLanguage_].twoLetter;
    case 1: return kLanguages[indexLanguage_].threeLetter;
    default: return std::nullopt;
  }
}

// Gives the table name of the chosen language row, or nullopt while none is chosen.
std::optional<std::string> CountryInformation::getLanguageName() const {
  if (indexLanguage_ < 0) return std::nullopt;
  return kLanguages[indexLanguage_].name;
}

// Gives the flag at the chosen country's alpha-2 rank, through flagImage, or null when no country
// is chosen.
std::shared_ptr<ui::Image> CountryInformation::getFlagImage() const {
  return index_ < 0 ? nullptr : flagImage(flagNumber(index_));
}

namespace {

// The sheet of every flag, and the file a flag may have of its own beside it.
constexpr const char* kFlagSheet = "common_region.png";

// The number is zero-padded to three digits: 7 gives "region_flag_idx007.png" and 123 gives
// "region_flag_idx123.png". snprintf stops at the 32-byte buffer.
std::string flagFileName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "region_flag_idx%03d.png", number);
  return name;
}

}  // namespace

// A negative number, which is flagNumber's answer for an unknown row, gives null. A flag's own
// file wins over the sheet.
std::shared_ptr<ui::Image> CountryInformation::flagImage(int number) {
  if (number < 0) return nullptr;
  if (auto flag = lumo::LumoImage::imageNamed(flagFileName(number))) return flag;
  // The sheet is looked up only when there is no flag file, and a missing sheet gives null.
  auto sheet = lumo::LumoImage::imageNamed(std::string(kFlagSheet));
  if (!sheet) return nullptr;
  // The sheet holds ten 90x60 cells per row at a pitch of 91 by 61 pixels, starting one pixel in.
  // Number 23 is cut at x = 3*91+1 = 274, y = 2*61+1 = 123. The result is null when the cell lies
  // outside the sheet.
  return cut(*sheet, (number % 10) * 91 + 1, (number / 10) * 61 + 1, 90, 60);
}

void CountryInformation::prepareFlags() {
  // Looks up the image flagImage would try first for flag 0: its own file, or the sheet when that
  // file is missing. The result is discarded.
  if (!lumo::LumoImage::imageNamed(flagFileName(0))) lumo::LumoImage::imageNamed(std::string(kFlagSheet));
}

// The region comes from the environment variable GRULKBAND_REGION. If it is unset the answer is
// "US". If it is set but empty the answer is nullopt, so initialize() changes nothing. Any other
// value is returned as it is.
std::optional<std::string> CountryInformation::deviceCountryCode() {
  const char* region = std::getenv("GRULKBAND_REGION");
  if (!region) return std::string("US");
  if (!*region) return std::nullopt;
  return std::string(region);
}

// Reads the "AppleLanguages" user default. A value that is not an array gives nullopt, and an
// empty array gives an empty list, which makes initialize() return 0.
std::optional<std::vector<std::string>> CountryInformation::preferredLanguages() {
  foundation::Value list = foundation::UserDefaults::standard().objectForKey("AppleLanguages");
  // Only an absent default falls back to the single foundation::preferredLanguage().
  if (list.isNull()) return std::vector<std::string>{foundation::preferredLanguage()};
  const foundation::Array* items = list.asArray();
  if (!items) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& item : *items) {
    // One non-string element discards the whole list rather than being skipped, so initialize()
    // then returns 0 and keeps the country it set.
    if (!item.isString()) return std::nullopt;
    out.push_back(*item.asString());
  }
  return out;
}

}  // namespace utilities
