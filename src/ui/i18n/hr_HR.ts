<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hr_HR">
<context>
    <name>AddRequestDialogMBUS</name>
<message>
        <source>Add Request Dialog</source>
        <translation>Dodaj zahtjev</translation>
    </message>
    <message>
        <source>C field</source>
        <translation>Polje C</translation>
    </message>
    <message>
        <source>A field</source>
        <translation>Polje A</translation>
    </message>
    <message>
        <source>Checksum</source>
        <translation>Kontrolni zbroj</translation>
    </message>
</context>
<context>
    <name>AddRequestDialogRS485</name>
<message>
        <source>Add Request Dialog</source>
        <translation>Dodaj zahtjev</translation>
    </message>
    <message>
        <source>Slave ID</source>
        <translation>Adresa slave uređaja</translation>
    </message>
    <message>
        <source>Function Code</source>
        <translation>Kod funkcije</translation>
    </message>
    <message>
        <source>Data Address</source>
        <translation>Adresa podataka</translation>
    </message>
    <message>
        <source>Num of registers</source>
        <translation>Broj registara</translation>
    </message>
    <message>
        <source>Off (0x0000)</source>
        <translation>Isključeno (0x0000)</translation>
    </message>
    <message>
        <source>On (0xFF00)</source>
        <translation>Uključeno (0xFF00)</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
<message>
        <source>Load From File</source>
        <translation>Učitaj iz datoteke</translation>
    </message>
    <message>
        <source>Save To File</source>
        <translation>Spremi u datoteku</translation>
    </message>
    <message>
        <source>Load From Device</source>
        <translation>Učitaj iz uređaja</translation>
    </message>
    <message>
        <source>Save To Device</source>
        <translation>Spremi u uređaj</translation>
    </message>
    <message>
        <source>Export configuration to YAML</source>
        <translation>Izvezi konfiguraciju u YAML</translation>
    </message>
    <message>
        <source>Show Logger window</source>
        <translation>Prikaži prozor dnevnika</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Spoji</translation>
    </message>
    <message>
        <source> General Settings</source>
        <translation> Opće postavke</translation>
    </message>
    <message>
        <source>Use LUA:</source>
        <translation>Koristi LUA:</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Ne</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Da</translation>
    </message>
    <message>
        <source>Baudrate:</source>
        <translation>Brzina prijenosa:</translation>
    </message>
    <message>
        <source>Parity:</source>
        <translation>Paritet:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Bez</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>Neparni</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>Parni</translation>
    </message>
    <message>
        <source>Stop Bits:</source>
        <translation>Stop bitovi:</translation>
    </message>
    <message>
        <source>Data Bits:</source>
        <translation>Podatkovni bitovi:</translation>
    </message>
    <message>
        <source>Timeout:</source>
        <translation>Istek vremena:</translation>
    </message>
    <message>
        <source>Retry:</source>
        <translation>Ponavljanja:</translation>
    </message>
    <message>
        <source>times</source>
        <translation>puta</translation>
    </message>
    <message>
        <source>Requests</source>
        <translation>Zahtjevi</translation>
    </message>
    <message>
        <source>Requests&apos; body (hex)</source>
        <translation>Sadržaj zahtjeva (hex)</translation>
    </message>
    <message>
        <source>Remove request</source>
        <translation>Ukloni zahtjev</translation>
    </message>
    <message>
        <source>Add new line</source>
        <translation>Dodaj novi redak</translation>
    </message>
    <message>
        <source>Add request</source>
        <translation>Dodaj zahtjev</translation>
    </message>
    <message>
        <source>Responses</source>
        <translation>Odgovori</translation>
    </message>
    <message>
        <source>Request</source>
        <translation>Zahtjev</translation>
    </message>
    <message>
        <source>Offset (B)</source>
        <translation>Pomak (B)</translation>
    </message>
    <message>
        <source>Length (B)</source>
        <translation>Duljina (B)</translation>
    </message>
    <message>
        <source>Default response</source>
        <translation>Zadani odgovor</translation>
    </message>
    <message>
        <source>Remove response</source>
        <translation>Ukloni odgovor</translation>
    </message>
    <message>
        <source>Add response</source>
        <translation>Dodaj odgovor</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>Opće postavke</translation>
    </message>
    <message>
        <source>Transmit Power Settings</source>
        <translation>Snaga odašiljanja</translation>
    </message>
    <message>
        <source>Confirmed:</source>
        <translation>Potvrda:</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Isključeno</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Uključeno</translation>
    </message>
    <message>
        <source>Data Rate:</source>
        <translation>Protok:</translation>
    </message>
    <message>
        <source>Period:</source>
        <translation>Interval:</translation>
    </message>
    <message>
        <source>Device Tx Power:</source>
        <translation>Snaga uređaja:</translation>
    </message>
    <message>
        <source>Losses:</source>
        <translation>Gubici:</translation>
    </message>
    <message>
        <source>Antenna Gain:</source>
        <translation>Dobitak antene:</translation>
    </message>
    <message>
        <source>&lt;div style=&quot;color: lime;&quot;&gt;Settings Compliant with&lt;/div&gt;</source>
        <translation>&lt;div style=&quot;color: lime;&quot;&gt;Postavke su u skladu s normom&lt;/div&gt;</translation>
    </message>
    <message>
        <source>IP address:</source>
        <translation>IP adresa:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Protocol:</source>
        <translation>Protokol:</translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation>Skripte</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Učitaj</translation>
    </message>
    <message>
        <source>Load file</source>
        <translation>Učitaj datoteku</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Spremi datoteku</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Pošalji</translation>
    </message>
    <message>
        <source>Interactive console</source>
        <translation>Interaktivna konzola</translation>
    </message>
    <message>
        <source>Interactive console:</source>
        <translation>Interaktivna konzola:</translation>
    </message>
    <message>
        <source>Send chunk of code:</source>
        <translation>Pošalji dio koda:</translation>
    </message>
    <message>
        <source>Debug ON</source>
        <translation>Uključi debug</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Očisti</translation>
    </message>
    <message>
        <source>Device info</source>
        <translation>Podaci o uređaju</translation>
    </message>
    <message>
        <source>Copy Lora Query Add</source>
        <translation>Kopiraj naredbu Dodaj</translation>
    </message>
    <message>
        <source>Copy Lora Query Delete</source>
        <translation>Kopiraj naredbu Obriši</translation>
    </message>
    <message>
        <source>Update Firmware:</source>
        <translation>Ažuriranje firmwarea:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Pregledaj</translation>
    </message>
    <message>
        <source>About</source>
        <translation>O programu</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Stanje:</translation>
    </message>
    <message>
        <source>FW build:</source>
        <translation>Verzija FW:</translation>
    </message>
    <message>
        <source> Status:</source>
        <translation> Stanje:</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Odspojeno</translation>
    </message>
    <message>
        <source>Firmware not flashed</source>
        <translation>Firmware nije upisan</translation>
    </message>
    <message>
        <source>Not compatible!</source>
        <translation>Nije kompatibilno!</translation>
    </message>
    <message>
        <source>Firmware not compatible with connected hardware!</source>
        <translation>Firmware nije kompatibilan s priključenim hardverom!</translation>
    </message>
    <message>
        <source>New fw config:</source>
        <translation>Konfiguracija novog FW:</translation>
    </message>
    <message>
        <source>Current fw config:</source>
        <translation>Konfiguracija trenutnog FW:</translation>
    </message>
    <message>
        <source>Do you want to force-flash this firmware?</source>
        <translation>Želite li ipak prisilno upisati ovaj firmware?</translation>
    </message>
    <message>
        <source>The firmware has %1 bytes; the converter&apos;s flash holds at most %2 bytes (%3 pages of %4 bytes).</source>
        <translation>Firmware ima %1 bajtova; flash memorija pretvarača prima najviše %2 bajtova (%3 stranica po %4 bajta).</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Greška</translation>
    </message>
    <message>
        <source>Saving</source>
        <translation>Spremanje</translation>
    </message>
    <message>
        <source>Sending new firmware...</source>
        <translation>Slanje novog firmwarea...</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Gotovo</translation>
    </message>
    <message>
        <source>The application key must be 32 hexadecimal digits.</source>
        <translation>Aplikacijski ključ mora imati 32 heksadecimalne znamenke.</translation>
    </message>
    <message>
        <source>The application key could not be stored.</source>
        <translation>Aplikacijski ključ nije moguće spremiti.</translation>
    </message>
    <message>
        <source>Invalid connection settings</source>
        <translation>Neispravne postavke komunikacije</translation>
    </message>
    <message>
        <source>The baud rate is not a whole number: &quot;%1&quot;</source>
        <translation>Brzina prijenosa nije cijeli broj: „%1”</translation>
    </message>
    <message>
        <source>The stop bits are not a whole number: &quot;%1&quot;</source>
        <translation>Broj stop bitova nije cijeli broj: „%1”</translation>
    </message>
    <message>
        <source>The data bits are not a whole number: &quot;%1&quot;</source>
        <translation>Broj podatkovnih bitova nije cijeli broj: „%1”</translation>
    </message>
    <message>
        <source>Request not sent!</source>
        <translation>Zahtjev nije poslan!</translation>
    </message>
    <message>
        <source>The device did not answer.</source>
        <translation>Uređaj nije odgovorio.</translation>
    </message>
    <message>
        <source>UART disconnected!</source>
        <translation>UART odspojen!</translation>
    </message>
    <message>
        <source>Loading stopped.</source>
        <translation>Učitavanje zaustavljeno.</translation>
    </message>
    <message>
        <source>Loading failed:</source>
        <translation>Učitavanje nije uspjelo:</translation>
    </message>
    <message>
        <source>Loading device information</source>
        <translation>Učitavanje podataka o uređaju</translation>
    </message>
    <message>
        <source>Loading device configuration</source>
        <translation>Učitavanje konfiguracije uređaja</translation>
    </message>
    <message>
        <source>&lt;div style=&quot;color: red;&quot;&gt;Settings NOT Compliant with&lt;/div&gt;</source>
        <translation>&lt;div style=&quot;color: red;&quot;&gt;Postavke NISU u skladu s normom&lt;/div&gt;</translation>
    </message>
    <message>
        <source>DEVADDR has to be 8 bytes long.</source>
        <translation>DEVADDR mora imati 8 znakova.</translation>
    </message>
    <message>
        <source>Copied to clipboard!</source>
        <translation>Kopirano u međuspremnik!</translation>
    </message>
    <message>
        <source>Invalid NB-IoT server address</source>
        <translation>Neispravna adresa NB-IoT poslužitelja</translation>
    </message>
    <message>
        <source>IP address part %1 is not a number</source>
        <translation>Dio %1 IP adrese nije broj</translation>
    </message>
    <message>
        <source>IP address part %1 is above 255</source>
        <translation>Dio %1 IP adrese veći je od 255</translation>
    </message>
    <message>
        <source>Invalid NB-IoT server port</source>
        <translation>Neispravan port NB-IoT poslužitelja</translation>
    </message>
    <message>
        <source>The port is not a whole number: &quot;%1&quot;</source>
        <translation>Port nije cijeli broj: „%1”</translation>
    </message>
    <message>
        <source>The port %1 is outside 0 to 65535</source>
        <translation>Port %1 izvan je raspona od 0 do 65535</translation>
    </message>
    <message>
        <source>Please, enter only hexadecimal numbers!</source>
        <translation>Molimo unesite samo heksadecimalne brojeve!</translation>
    </message>
    <message>
        <source>Error in requests list for </source>
        <translation>Greška u popisu zahtjeva za </translation>
    </message>
    <message>
        <source>Request in row %1: </source>
        <translation>Zahtjev u retku %1: </translation>
    </message>
    <message>
        <source>Maximum length of a request exceeded</source>
        <translation>Premašena najveća duljina zahtjeva</translation>
    </message>
    <message>
        <source>Maximum length of all requests exceeded</source>
        <translation>Premašena najveća ukupna duljina zahtjeva</translation>
    </message>
    <message>
        <source>The response in row %1 refers to no request</source>
        <translation>Odgovor u retku %1 ne upućuje ni na jedan zahtjev</translation>
    </message>
    <message>
        <source>The response in row %1 refers to request row %2, which is empty</source>
        <translation>Odgovor u retku %1 upućuje na redak zahtjeva %2, koji je prazan</translation>
    </message>
    <message>
        <source>The response in row %1 refers to request row %2, which does not exist</source>
        <translation>Odgovor u retku %1 upućuje na redak zahtjeva %2, koji ne postoji</translation>
    </message>
    <message>
        <source>Error in responses list for </source>
        <translation>Greška u popisu odgovora za </translation>
    </message>
    <message>
        <source>Response in row %1: request, offset and length must be whole numbers</source>
        <translation>Odgovor u retku %1: zahtjev, pomak i duljina moraju biti cijeli brojevi</translation>
    </message>
    <message>
        <source>Maximum number of all responses exceeded</source>
        <translation>Premašen najveći ukupni broj odgovora</translation>
    </message>
    <message>
        <source>DEVADDR %1 is not a hexadecimal number of up to 8 digits</source>
        <translation>DEVADDR %1 nije heksadecimalni broj od najviše 8 znamenki</translation>
    </message>
    <message>
        <source>Configuration not saved completely!</source>
        <translation>Konfiguracija nije u potpunosti spremljena!</translation>
    </message>
    <message>
        <source>no pair of hexadecimal digits at character %1</source>
        <translation>na znaku %1 nema para heksadecimalnih znamenki</translation>
    </message>
    <message>
        <source>Backup not written: %1</source>
        <translation>Sigurnosna kopija nije zapisana: %1</translation>
    </message>
    <message>
        <source>Wrong format of configuration file:</source>
        <translation>Pogrešan format konfiguracijske datoteke:</translation>
    </message>
    <message>
        <source>Member &apos;%1&apos; has the wrong type</source>
        <translation>Stavka „%1” ima pogrešan tip</translation>
    </message>
    <message>
        <source>The file does not hold a JSON object</source>
        <translation>Datoteka ne sadrži JSON objekt</translation>
    </message>
    <message>
        <source>The file cannot be read: %1</source>
        <translation>Datoteku nije moguće pročitati: %1</translation>
    </message>
    <message>
        <source>Request %1 (%2) is a Modbus RTU frame (its CRC-16 is valid), not an M-Bus frame for this M-Bus converter</source>
        <translation>Zahtjev %1 (%2) je Modbus RTU okvir (njegov CRC-16 je ispravan), a ne M-Bus okvir za ovaj M-Bus pretvarač</translation>
    </message>
    <message>
        <source>Request %1 (%2) is an M-Bus frame, not a Modbus RTU frame (its CRC-16 does not match) for this RS485 converter</source>
        <translation>Zahtjev %1 (%2) je M-Bus okvir, a ne Modbus RTU okvir (njegov CRC-16 se ne podudara) za ovaj RS485 pretvarač</translation>
    </message>
    <message>
        <source>The file is larger than %1 MiB, too large for a configuration</source>
        <translation>Datoteka je veća od %1 MiB, prevelika za konfiguraciju</translation>
    </message>
    <message>
        <source>The file is not JSON: error at byte %1</source>
        <translation>Datoteka nije u formatu JSON: greška na bajtu %1</translation>
    </message>
    <message>
        <source>The file nests values deeper than %1 levels</source>
        <translation>Datoteka ugnježđuje vrijednosti dublje od %1 razina</translation>
    </message>
    <message>
        <source>The file cannot be written: %1</source>
        <translation>Datoteku nije moguće zapisati: %1</translation>
    </message>
    <message>
        <source>Failed to save YAML file!</source>
        <translation>Spremanje YAML datoteke nije uspjelo!</translation>
    </message>
    <message>
        <source>Restarting...</source>
        <translation>Ponovno pokretanje...</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Gotovo!</translation>
    </message>
    <message>
        <source>Waiting for device to connect</source>
        <translation>Čekanje na spajanje uređaja</translation>
    </message>
    <message>
        <source>Device not responding!</source>
        <translation>Uređaj ne odgovara!</translation>
    </message>
    <message>
        <source>Entering LUA interactive console...</source>
        <translation>Ulazak u interaktivnu LUA konzolu...</translation>
    </message>
    <message>
        <source>-- LUA Interactive Console Active --</source>
        <translation>-- Interaktivna LUA konzola je aktivna --</translation>
    </message>
    <message>
        <source>Device has been reset!</source>
        <translation>Uređaj je resetiran!</translation>
    </message>
    <message>
        <source>Loading file</source>
        <translation>Učitavanje datoteke</translation>
    </message>
    <message>
        <source>File loaded successfully</source>
        <translation>Datoteka je uspješno učitana</translation>
    </message>
    <message>
        <source>Could not load file</source>
        <translation>Nije moguće učitati datoteku</translation>
    </message>
    <message>
        <source>Missing functions in your Lua script</source>
        <translation>U vašoj Lua skripti nedostaju funkcije</translation>
    </message>
    <message>
        <source>Failed to read fragments file!</source>
        <translation>Čitanje datoteke fragmenata nije uspjelo!</translation>
    </message>
    <message>
        <source>Compiling Lua code...</source>
        <translation>Prevođenje Lua koda...</translation>
    </message>
    <message>
        <source>Error compiling Lua code!</source>
        <translation>Greška pri prevođenju Lua koda!</translation>
    </message>
    <message>
        <source>The Lua cross compiler did not finish within %1 s</source>
        <translation>Lua križni prevoditelj nije završio unutar %1 s</translation>
    </message>
    <message>
        <source>Unsupported operating system!</source>
        <translation>Nepodržani operacijski sustav!</translation>
    </message>
    <message>
        <source>Missing lua cross binary</source>
        <translation>Nedostaje Lua križni prevoditelj</translation>
    </message>
    <message>
        <source>No binary output from Lua cross compiler!</source>
        <translation>Lua križni prevoditelj nije dao binarni izlaz!</translation>
    </message>
    <message>
        <source>Failed to save lua file!</source>
        <translation>Spremanje Lua datoteke nije uspjelo!</translation>
    </message>
    <message>
        <source>The script holds characters that the system&apos;s encoding cannot store</source>
        <translation>Skripta sadrži znakove koje kodiranje sustava ne može spremiti</translation>
    </message>
    <message>
        <source>Line %1: </source>
        <translation>Redak %1: </translation>
    </message>
    <message>
        <source>Writing Lua code...</source>
        <translation>Zapisivanje Lua koda...</translation>
    </message>
    <message>
        <source>Request written successfully</source>
        <translation>Zahtjev je uspješno zapisan</translation>
    </message>
    <message>
        <source>Lua script not uploaded</source>
        <translation>Lua skripta nije prenesena</translation>
    </message>
    <message>
        <source>Num of coils</source>
        <translation>Broj zavojnica</translation>
    </message>
    <message>
        <source>Num of inputs</source>
        <translation>Broj ulaza</translation>
    </message>
    <message>
        <source>Num of registers</source>
        <translation>Broj registara</translation>
    </message>
    <message>
        <source>can be max</source>
        <translation>može biti najviše</translation>
    </message>
    <message>
        <source>A write to the converter is in progress.</source>
        <translation>U tijeku je zapisivanje u pretvarač.</translation>
    </message>
    <message>
        <source>Closing now stops it at the next frame and leaves the converter partly written and not restarted.</source>
        <translation>Zatvaranje sada zaustavlja zapisivanje na sljedećem okviru; pretvarač ostaje djelomično zapisan i nije ponovno pokrenut.</translation>
    </message>
    <message>
        <source>Close anyway</source>
        <translation>Ipak zatvori</translation>
    </message>
    <message>
        <source>Could not open port</source>
        <translation>Nije moguće otvoriti port</translation>
    </message>
    <message>
        <source>Waiting for device to respond...</source>
        <translation>Čekanje odgovora uređaja...</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Odspoji</translation>
    </message>
    <message>
        <source>No valid firmware has been found in device</source>
        <translation>U uređaju nije pronađen ispravan firmware</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>spojen</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Nije dostupno</translation>
    </message>
    <message>
        <source>Please, flash the newest firmware.</source>
        <translation>Molimo upišite najnoviji firmware.</translation>
    </message>
    <message>
        <source>Device is not yet configured.</source>
        <translation>Uređaj još nije konfiguriran.</translation>
    </message>
    <message>
        <source>Missing configuration of</source>
        <translation>Nedostaje konfiguracija</translation>
    </message>
    <message>
        <source>Lua script had an error and has been replaced with previous one.</source>
        <translation>Lua skripta imala je grešku i zamijenjena je prethodnom.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Upozorenje</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Informacija</translation>
    </message>
    <message>
        <source>A firmware update is in progress.</source>
        <translation>U tijeku je ažuriranje firmwarea.</translation>
    </message>
    <message>
        <source>Closing now stops it at once; the converter may be left without valid firmware until it is flashed again.</source>
        <translation>Zatvaranje sada odmah zaustavlja ažuriranje; pretvarač može ostati bez ispravnog firmwarea dok se firmware ponovno ne upiše.</translation>
    </message>
    <message>
        <source>Open firmware file</source>
        <translation>Otvori datoteku firmwarea</translation>
    </message>
    <message>
        <source>Firmware files (*.fw)</source>
        <translation>Datoteke firmwarea (*.fw)</translation>
    </message>
    <message>
        <source>Change application key...</source>
        <translation>Promijeni aplikacijski ključ...</translation>
    </message>
    <message>
        <source>Right-click to change the application key</source>
        <translation>Desnim klikom promijenite aplikacijski ključ</translation>
    </message>
    <message>
        <source>Application key changed.</source>
        <translation>Aplikacijski ključ je promijenjen.</translation>
    </message>
    <message>
        <source>Application key</source>
        <translation>Aplikacijski ključ</translation>
    </message>
    <message>
        <source>Application key for the lora-query add command (32 hexadecimal digits):</source>
        <translation>Aplikacijski ključ za naredbu lora-query add (32 heksadecimalne znamenke):</translation>
    </message>
    <message>
        <source>Lua files (*.lua)</source>
        <translation>Lua datoteke (*.lua)</translation>
    </message>
    <message>
        <source>Save Lua script</source>
        <translation>Spremi Lua skriptu</translation>
    </message>
    <message>
        <source>Open Lua script</source>
        <translation>Otvori Lua skriptu</translation>
    </message>
    <message>
        <source>Failed to load lua file due to wrong format!</source>
        <translation>Učitavanje Lua datoteke nije uspjelo zbog pogrešnog formata!</translation>
    </message>
    <message>
        <source>Debug OFF</source>
        <translation>Isključi debug</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Odustani</translation>
    </message>
    <message>
        <source>Compiling cancelled</source>
        <translation>Prevođenje otkazano</translation>
    </message>
    <message>
        <source>Looked for %1 in: %2</source>
        <translation>Traženo %1 u: %2</translation>
    </message>
    <message>
        <source>Compatibility unknown!</source>
        <translation>Kompatibilnost nepoznata!</translation>
    </message>
    <message>
        <source>The converter&apos;s compatibility value could not be read, so the firmware cannot be checked against its hardware.</source>
        <translation>Vrijednost kompatibilnosti pretvarača nije se mogla pročitati, pa se firmware ne može provjeriti prema njegovom hardveru.</translation>
    </message>
    <message>
        <source>The file has %1 bytes, too few for firmware: at least one page of %2 bytes besides the 4 bytes of its compatibility value.</source>
        <translation>Datoteka ima %1 bajtova, premalo za firmware: potrebna je barem jedna stranica od %2 bajtova uz 4 bajta vrijednosti kompatibilnosti.</translation>
    </message>
    <message>
        <source>The converter is now in its bootloader without valid firmware and must be flashed again; it will be found in BOOT mode.</source>
        <translation>Pretvarač je sada u svom bootloaderu bez valjanog firmwarea i mora se ponovno flashati; bit će pronađen u načinu BOOT.</translation>
    </message>
    <message>
        <source>The firmware update failed</source>
        <translation>Ažuriranje firmwarea nije uspjelo</translation>
    </message>
    <message>
        <source>The converter did not acknowledge &quot;%1&quot; and answers no more; it was not restarted.</source>
        <translation>Pretvarač nije potvrdio „%1” i više ne odgovara; nije ponovno pokrenut.</translation>
    </message>
    <message>
        <source>The converter did not acknowledge &quot;%1&quot; and answers no more. It keeps its previous script.</source>
        <translation>Pretvarač nije potvrdio „%1” i više ne odgovara. Zadržava svoju prethodnu skriptu.</translation>
    </message>
    <message>
        <source>The converter did not acknowledge &quot;%1&quot; and answers no more. The script stored in the converter is now incomplete; Lua has been switched off so that it does not run. Upload the script again, or restore the backup (Load From File, then Save To Device).</source>
        <translation>Pretvarač nije potvrdio „%1” i više ne odgovara. Skripta spremljena u pretvaraču sada je nepotpuna; Lua je isključena kako se ne bi pokrenula. Ponovno učitajte skriptu u pretvarač ili vratite sigurnosnu kopiju (Učitaj iz datoteke, zatim Spremi u uređaj).</translation>
    </message>
    <message>
        <source>The converter did not acknowledge &quot;%1&quot; and answers no more. The script stored in the converter is now incomplete, and Lua could not be switched off. Once the converter answers again, upload the script again, or restore the backup (Load From File, then Save To Device).</source>
        <translation>Pretvarač nije potvrdio „%1” i više ne odgovara. Skripta spremljena u pretvaraču sada je nepotpuna, a Lua se nije mogla isključiti. Čim pretvarač ponovno odgovori, ponovno učitajte skriptu u pretvarač ili vratite sigurnosnu kopiju (Učitaj iz datoteke, zatim Spremi u uređaj).</translation>
    </message>
    <message>
        <source>%1 waiting journal record(s) could never be sent and were moved to the table %2 of %3.</source>
        <translation>Zapisi dnevnika na čekanju (%1) nikad se nisu mogli poslati; premješteni su u tablicu %2 u %3.</translation>
    </message>
    <message>
        <source>The journal record waits and is sent later:</source>
        <translation>Zapis dnevnika čeka i bit će poslan kasnije:</translation>
    </message>
    <message>
        <source>The journal record was not written:</source>
        <translation>Zapis dnevnika nije upisan:</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Povijest</translation>
    </message>
    <message>
        <source>The journal&apos;s records of this converter; right-click to choose the journal</source>
        <translation>Zapisi dnevnika o ovom pretvaraču; desnim klikom birate dnevnik</translation>
    </message>
    <message>
        <source>Change journal...</source>
        <translation>Promijeni dnevnik...</translation>
    </message>
    <message>
        <source>No converter loaded: its DEVEUI is not known.</source>
        <translation>Nijedan pretvarač nije učitan: njegov DEVEUI nije poznat.</translation>
    </message>
    <message>
        <source>The journal could not be read.</source>
        <translation>Dnevnik se ne može pročitati.</translation>
    </message>
    <message>
        <source>Journal not changed.</source>
        <translation>Dnevnik nije promijenjen.</translation>
    </message>
    <message>
        <source>Journal changed.</source>
        <translation>Dnevnik je promijenjen.</translation>
    </message>
    <message>
        <source>Journal</source>
        <translation>Dnevnik</translation>
    </message>
    <message>
        <source>Journal URL: sqlite:PATH or postgresql://USER@HOST[:PORT]/DB (the password comes from PGPASSWORD or ~/.pgpass):</source>
        <translation>URL dnevnika: sqlite:PUTANJA ili postgresql://KORISNIK@RAČUNALO[:PORT]/BAZA (lozinka se uzima iz PGPASSWORD ili ~/.pgpass):</translation>
    </message>
    <message>
        <source>History of %1</source>
        <translation>Povijest %1</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Operacija</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Rezultat</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>Stanica</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Korisnik</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sigurnosna kopija</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Razlog</translation>
    </message>
    <message>
        <source>Not a port name this tool knows; a port on another machine is rfc2217://HOST:PORT or tcp://HOST:PORT</source>
        <translation>Alat ne poznaje ovaj naziv porta; port na drugom računalu upisuje se kao rfc2217://HOST:PORT ili tcp://HOST:PORT</translation>
    </message>
    <message>
        <source>You may not use %1. On Debian, add your user to the dialout group (as root: adduser YOUR-NAME dialout), then log out and in again.</source>
        <translation>Nemate dopuštenje za korištenje %1. Na Debianu dodajte svog korisnika u grupu dialout (kao root: adduser VAŠE-IME dialout), zatim se odjavite i ponovno prijavite.</translation>
    </message>
    <message>
        <source>%1 is in use by another program. Close that program, then connect again.</source>
        <translation>%1 koristi drugi program. Zatvorite taj program, zatim se ponovno povežite.</translation>
    </message>
    <message>
        <source>Could not connect to %1: %2</source>
        <translation>Nije moguće povezati se s %1: %2</translation>
    </message>
    <message>
        <source>%1 does not take RFC 2217 serial port settings; if it publishes the port raw, use tcp://%1</source>
        <translation>%1 ne prihvaća postavke serijskog porta prema RFC 2217; ako port objavljuje bez protokola, koristite tcp://%1</translation>
    </message>
    <message>
        <source>%1 did not complete the RFC 2217 negotiation</source>
        <translation>%1 nije dovršio pregovaranje RFC 2217</translation>
    </message>
    <message>
        <source>%1 did not set the line to 115200 8N1 without flow control</source>
        <translation>%1 nije postavio liniju na 115200 8N1 bez kontrole toka</translation>
    </message>
    <message>
        <source>The backup could not be written.</source>
        <translation>Sigurnosnu kopiju nije bilo moguće zapisati.</translation>
    </message>
    <message>
        <source>Without it, what the converter holds now cannot be put back. Write to the converter all the same?</source>
        <translation>Bez nje se ono što pretvarač sada sadrži ne može vratiti. Ipak zapisati u pretvarač?</translation>
    </message>
    <message>
        <source>Write without backup</source>
        <translation>Zapiši bez sigurnosne kopije</translation>
    </message>
    <message>
        <source>Ports on a serial server cannot be opened: %1</source>
        <translation>Priključci na serijskom poslužitelju ne mogu se otvoriti: %1</translation>
    </message>
    <message>
        <source>Coil state</source>
        <translation>Stanje zavojnice</translation>
    </message>
    <message>
        <source>Value to write</source>
        <translation>Vrijednost za upis</translation>
    </message>
    <message>
        <source>Slave ID 0 is the broadcast address: no slave answers a read sent to it</source>
        <translation>Slave ID 0 je adresa za razašiljanje: nijedan slave ne odgovara na čitanje poslano na nju</translation>
    </message>
    <message>
        <source>Slave IDs 0xF8 to 0xFF (248 to 255) are reserved</source>
        <translation>Slave ID-ovi 0xF8 do 0xFF (248 do 255) su rezervirani</translation>
    </message>
    <message>
        <source>must be 0x0000 (Off) or 0xFF00 (On)</source>
        <translation>mora biti 0x0000 (isključeno) ili 0xFF00 (uključeno)</translation>
    </message>
    <message>
        <source>must be at least</source>
        <translation>mora biti najmanje</translation>
    </message>
    <message>
        <source>it is not text in the system&apos;s encoding (%1); save it in that encoding</source>
        <translation>to nije tekst u kodiranju sustava (%1); spremite je u tom kodiranju</translation>
    </message>
    <message>
        <source>Stop the firmware update</source>
        <translation>Zaustavi ažuriranje firmwarea</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Zaustavi</translation>
    </message>
    <message>
        <source>about %1 left</source>
        <translation>preostalo oko %1</translation>
    </message>
    <message>
        <source>Configuration loaded in %1</source>
        <translation>Konfiguracija učitana za %1</translation>
    </message>
    <message>
        <source>Configuration written in %1</source>
        <translation>Konfiguracija zapisana za %1</translation>
    </message>
    <message>
        <source>Stop the firmware update?</source>
        <translation>Zaustaviti ažuriranje firmwarea?</translation>
    </message>
    <message>
        <source>The converter stays in its bootloader without valid firmware until it is flashed again.</source>
        <translation>Pretvarač ostaje u svom bootloaderu bez valjanog firmwarea dok se ponovno ne flasha.</translation>
    </message>
    <message>
        <source>Firmware written: %1 bytes in %2</source>
        <translation>Firmware zapisan: %1 bajtova za %2</translation>
    </message>
    <message>
        <source>Lua script written in %1</source>
        <translation>Lua skripta zapisana za %1</translation>
    </message>
    <message>
        <source>There is no port %1. Plug the adapter in, or pick another port from the list.</source>
        <translation>Port %1 ne postoji. Priključite adapter ili odaberite drugi port s popisa.</translation>
    </message>
    <message>
        <source>Maker: %1</source>
        <translation>Proizvođač: %1</translation>
    </message>
    <message>
        <source>Serial number: %1</source>
        <translation>Serijski broj: %1</translation>
    </message>
    <message>
        <source>Leads to %1</source>
        <translation>Vodi na %1</translation>
    </message>
    <message>
        <source>Tx power %1 dBm + gain %2 dBi - losses %3 dB&lt;br&gt;= %4 dBm, above the limit of %5 dBm</source>
        <translation>Snaga %1 dBm + dobitak %2 dBi - gubici %3 dB&lt;br&gt;= %4 dBm, iznad granice od %5 dBm</translation>
    </message>
    <message>
        <source>timing</source>
        <translation>interval</translation>
    </message>
    <message>
        <source>connection</source>
        <translation>komunikacija</translation>
    </message>
    <message>
        <source>LoRa settings</source>
        <translation>postavke LoRa</translation>
    </message>
    <message>
        <source>NB-IoT settings</source>
        <translation>postavke NB-IoT</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 i %2</translation>
    </message>
    <message>
        <source>Lua upload</source>
        <translation>Prijenos Lua</translation>
    </message>
    <message>
        <source>Firmware update</source>
        <translation>Ažuriranje firmwarea</translation>
    </message>
    <message>
        <source>Restore from backup</source>
        <translation>Vraćanje iz sigurnosne kopije</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Nije uspjelo</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Zaustavljeno</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Vrijeme</translation>
    </message>
    <message>
        <source>Connect to the port chosen, or disconnect</source>
        <translation>Spoji se na odabrani port ili odspoji</translation>
    </message>
    <message>
        <source>bus settings</source>
        <translation>postavke sabirnice</translation>
    </message>
    <message>
        <source>requests</source>
        <translation>zahtjevi</translation>
    </message>
    <message>
        <source>responses</source>
        <translation>odgovori</translation>
    </message>
    <message>
        <source>period</source>
        <translation>period</translation>
    </message>
    <message>
        <source>time and date</source>
        <translation>vrijeme i datum</translation>
    </message>
    <message>
        <source>new DEVADDR</source>
        <translation>novi DEVADDR</translation>
    </message>
    <message>
        <source>Lua on/off</source>
        <translation>uključenje Lua</translation>
    </message>
    <message>
        <source>Line lost during the restart!</source>
        <translation>Veza izgubljena tijekom ponovnog pokretanja!</translation>
    </message>
    <message>
        <source>closing the window</source>
        <translation>zatvaranja prozora</translation>
    </message>
    <message>
        <source>Nothing was written: the converter&apos;s configuration could not be read for its backup.</source>
        <translation>Ništa nije zapisano: konfiguracija pretvarača nije se mogla pročitati za sigurnosnu kopiju.</translation>
    </message>
    <message>
        <source>loading a file</source>
        <translation>učitavanja datoteke</translation>
    </message>
    <message>
        <source>Write the settings from file %1 to converter %2?</source>
        <translation>Zapisati postavke iz datoteke %1 u pretvarač %2?</translation>
    </message>
    <message>
        <source>Write the settings loaded from %1 to converter %2?</source>
        <translation>Zapisati postavke učitane iz %1 u pretvarač %2?</translation>
    </message>
    <message>
        <source>What the converter holds now is read and kept in a backup first.</source>
        <translation>Ono što pretvarač sada sadrži najprije se pročita i spremi u sigurnosnu kopiju.</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Zapiši</translation>
    </message>
    <message>
        <source>Don&apos;t ask again for this file</source>
        <translation>Ne pitaj ponovno za ovu datoteku</translation>
    </message>
    <message>
        <source>Don&apos;t ask again for these settings</source>
        <translation>Ne pitaj ponovno za ove postavke</translation>
    </message>
    <message>
        <source>The settings have unsaved edits.</source>
        <translation>Postavke imaju nespremljene izmjene.</translation>
    </message>
    <message>
        <source>Save them to a file before %1?</source>
        <translation>Spremiti ih u datoteku prije %1?</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Odbaci</translation>
    </message>
    <message>
        <source>%1, edited</source>
        <translation>%1, izmijenjeno</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>The serial line was lost during Save To Device.</source>
        <translation>Tijekom spremanja u uređaj izgubljena je serijska veza.</translation>
    </message>
    <message>
        <source>The converter stopped answering during Save To Device.</source>
        <translation>Pretvarač je prestao odgovarati tijekom spremanja u uređaj.</translation>
    </message>
    <message>
        <source>Nothing was written.</source>
        <translation>Ništa nije zapisano.</translation>
    </message>
    <message>
        <source>Written: %1.</source>
        <translation>Zapisano: %1.</translation>
    </message>
    <message>
        <source>Not written: %1.</source>
        <translation>Nije zapisano: %1.</translation>
    </message>
    <message>
        <source>The converter was not restarted.</source>
        <translation>Pretvarač nije ponovno pokrenut.</translation>
    </message>
    <message>
        <source>Whether the converter restarted is not known.</source>
        <translation>Nije poznato je li se pretvarač ponovno pokrenuo.</translation>
    </message>
    <message>
        <source>No backup was written.</source>
        <translation>Sigurnosna kopija nije zapisana.</translation>
    </message>
    <message>
        <source>The backup of what it held before: %1</source>
        <translation>Sigurnosna kopija prethodnog sadržaja: %1</translation>
    </message>
    <message>
        <source>Connect again and press Load From Device to see what the converter holds.</source>
        <translation>Ponovno se povežite i pritisnite Učitaj iz uređaja da vidite što pretvarač sadrži.</translation>
    </message>
    <message>
        <source>To put it back as it was: connect again, Load From File on the backup, then Save To Device. Or press Save To Device again to write all of it.</source>
        <translation>Za vraćanje u prethodno stanje: ponovno se povežite, Učitaj iz datoteke sa sigurnosnom kopijom, zatim Spremi u uređaj. Ili ponovno pritisnite Spremi u uređaj da zapišete sve.</translation>
    </message>
    <message>
        <source>Connect again and press Save To Device to write all of it.</source>
        <translation>Ponovno se povežite i pritisnite Spremi u uređaj da zapišete sve.</translation>
    </message>
    <message>
        <source>Loaded from %1 at %2</source>
        <translation>Učitano iz %1 u %2</translation>
    </message>
    <message>
        <source>From file %1</source>
        <translation>Iz datoteke %1</translation>
    </message>
    <message>
        <source>Edited</source>
        <translation>Izmijenjeno</translation>
    </message>
    <message>
        <source>The serial line was lost.</source>
        <translation>Serijska veza je izgubljena.</translation>
    </message>
    <message>
        <source>%1 is open already in this program.</source>
        <translation>%1 je već otvoren u ovom programu.</translation>
    </message>
    <message>
        <source>%1 is open already in this program, as %2.</source>
        <translation>%1 je već otvoren u ovom programu, kao %2.</translation>
    </message>
    <message>
        <source>%1 is not a serial port.</source>
        <translation>%1 nije serijski port.</translation>
    </message>
    <message>
        <source>%1 sent %2 bytes without a pause</source>
        <translation>%1 je poslao %2 bajtova bez stanke</translation>
    </message>
    <message>
        <source>%1: the serial server says the port is in use</source>
        <translation>%1: serijski poslužitelj javlja da je port zauzet</translation>
    </message>
    <message>
        <source>%1: the serial server sent %2 bytes without a pause</source>
        <translation>%1: serijski poslužitelj poslao je %2 bajtova bez stanke</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pauza</translation>
    </message>
    <message>
        <source>Stop adding new lines to the view</source>
        <translation>Prestani dodavati nove retke u prikaz</translation>
    </message>
    <message>
        <source>Hide pings</source>
        <translation>Sakrij pingove</translation>
    </message>
    <message>
        <source>Search (Enter: next match)</source>
        <translation>Traži (Enter: sljedeće podudaranje)</translation>
    </message>
</context>
</TS>
