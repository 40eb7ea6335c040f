"""What the stand-in engine knows: languages, package sizes, voices and the
sentences its simulated speaker says."""

LANGUAGES = [
    ("fr", "French", 127),
    ("wo", "Wolof", 634),
    ("es", "Spanish", 127),
    ("ru", "Russian", 127),
    ("pt", "Portuguese", 126),
    ("uk", "Ukrainian", 228),
    ("fa", "Persian", 127),
    ("ne", "Nepali", 63),
    ("vi", "Vietnamese", 63),
    ("zh", "Chinese", 377),
    ("en", "English", 127),
    ("lv", "Latvian", 64),
]

NAMES = {code: name for code, name, _ in LANGUAGES}
SIZES = {code: size for code, _, size in LANGUAGES}

SPEECH_ID = "speech"
SPEECH_NAME = "Speech recognition"
SPEECH_SIZE = 466.0

DEVICES = [
    {"name": "Built-in Microphone", "channels": 1, "default": True},
    {"name": "USB Audio CODEC", "channels": 2},
]

# Two voices per language; the first is the default one.
_VOICE_NAMES = {
    "fr": ["siwis", "gilles"],
    "wo": ["awa", "modou"],
    "es": ["carlfm", "sharvard"],
    "ru": ["irina", "denis"],
    "pt": ["faber", "edresson"],
    "uk": ["lada", "ukrainian_tts"],
    "fa": ["amir", "gyro"],
    "ne": ["google", "chitwan"],
    "vi": ["vais1000", "25hours"],
    "zh": ["huayan", "xiao_ya"],
    "en": ["amy", "ryan"],
    "lv": ["aivars", "ilze"],
}


def voice_options(code):
    return [
        {
            "id": f"piper:{code}-{voice}",
            "engine": "piper",
            "voice": f"{code}-{voice}",
            "label": f"{voice.replace('_', ' ').title()} ({NAMES[code]})",
        }
        for voice in _VOICE_NAMES[code]
    ]


def default_voice(code):
    return f"{code}-{_VOICE_NAMES[code][0]}"


# What the simulated speaker says, with the translations the simulated
# translator produces; languages without a line here get the English text
# marked with their code.
SENTENCES = [
    {
        "en": "Good morning, brothers and sisters, and welcome to our meeting.",
        "fr": "Bonjour, frères et sœurs, et bienvenue à notre réunion.",
        "es": "Buenos días, hermanos y hermanas, y bienvenidos a nuestra reunión.",
        "pt": "Bom dia, irmãos e irmãs, e bem-vindos à nossa reunião.",
    },
    {
        "en": "We will begin by singing hymn number twelve.",
        "fr": "Nous commencerons en chantant le cantique numéro douze.",
        "es": "Comenzaremos cantando el himno número doce.",
        "pt": "Começaremos cantando o hino número doze.",
    },
    {
        "en": "The opening prayer will be offered by Sister Martin.",
        "fr": "La prière d'ouverture sera faite par sœur Martin.",
        "es": "La oración de apertura la ofrecerá la hermana Martin.",
        "pt": "A oração de abertura será feita pela irmã Martin.",
    },
    {
        "en": "There is a youth activity on Wednesday evening at seven.",
        "fr": "Il y a une activité des jeunes mercredi soir à sept heures.",
        "es": "Hay una actividad de jóvenes el miércoles por la noche a las siete.",
        "pt": "Há uma atividade dos jovens na quarta-feira à noite, às sete.",
    },
    {
        "en": "Please remember the families who are moving this month.",
        "fr": "Pensez aux familles qui déménagent ce mois-ci.",
        "es": "Por favor, recuerden a las familias que se mudan este mes.",
        "pt": "Lembrem-se das famílias que vão se mudar este mês.",
    },
    {
        "en": "Our first speaker today is Brother Okafor.",
        "fr": "Notre premier orateur aujourd'hui est frère Okafor.",
        "es": "Nuestro primer discursante de hoy es el hermano Okafor.",
        "pt": "Nosso primeiro orador de hoje é o irmão Okafor.",
    },
    {
        "en": "Thank you all for coming, and have a good week.",
        "fr": "Merci à tous d'être venus, et bonne semaine.",
        "es": "Gracias a todos por venir, y que tengan una buena semana.",
        "pt": "Obrigado a todos por virem, e tenham uma boa semana.",
    },
]


def translation(sentence, code):
    return sentence.get(code) or f"[{code}] {sentence['en']}"
