<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs_CZ">
<context>
    <name>AddRequestDialogMBUS</name>
<message>
        <source>Add Request Dialog</source>
        <translation>Přidat požadavek</translation>
    </message>
    <message>
        <source>C field</source>
        <translation>Pole C</translation>
    </message>
    <message>
        <source>A field</source>
        <translation>Pole A</translation>
    </message>
    <message>
        <source>Checksum</source>
        <translation>Kontrolní součet</translation>
    </message>
</context>
<context>
    <name>AddRequestDialogRS485</name>
<message>
        <source>Add Request Dialog</source>
        <translation>Přidat požadavek</translation>
    </message>
    <message>
        <source>Slave ID</source>
        <translation>Adresa slave</translation>
    </message>
    <message>
        <source>Function Code</source>
        <translation>Kód funkce</translation>
    </message>
    <message>
        <source>Data Address</source>
        <translation>Adresa dat</translation>
    </message>
    <message>
        <source>Num of registers</source>
        <translation>Počet registrů</translation>
    </message>
    <message>
        <source>Off (0x0000)</source>
        <translation>Vypnuto (0x0000)</translation>
    </message>
    <message>
        <source>On (0xFF00)</source>
        <translation>Zapnuto (0xFF00)</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
<message>
        <source>Load From File</source>
        <translation>Načíst ze souboru</translation>
    </message>
    <message>
        <source>Save To File</source>
        <translation>Uložit do souboru</translation>
    </message>
    <message>
        <source>Load From Device</source>
        <translation>Načíst ze zařízení</translation>
    </message>
    <message>
        <source>Save To Device</source>
        <translation>Uložit do zařízení</translation>
    </message>
    <message>
        <source>Export configuration to YAML</source>
        <translation>Exportovat konfiguraci do YAML</translation>
    </message>
    <message>
        <source>Show Logger window</source>
        <translation>Zobrazit okno záznamu</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Připojit</translation>
    </message>
    <message>
        <source> General Settings</source>
        <translation> Obecná nastavení</translation>
    </message>
    <message>
        <source>Use LUA:</source>
        <translation>Použít LUA:</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Ne</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ano</translation>
    </message>
    <message>
        <source>Baudrate:</source>
        <translation>Přenosová rychlost:</translation>
    </message>
    <message>
        <source>Parity:</source>
        <translation>Parita:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Žádná</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>Lichá</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>Sudá</translation>
    </message>
    <message>
        <source>Stop Bits:</source>
        <translation>Stop bity:</translation>
    </message>
    <message>
        <source>Data Bits:</source>
        <translation>Datové bity:</translation>
    </message>
    <message>
        <source>Timeout:</source>
        <translation>Časový limit:</translation>
    </message>
    <message>
        <source>Retry:</source>
        <translation>Opakování:</translation>
    </message>
    <message>
        <source>times</source>
        <translation>krát</translation>
    </message>
    <message>
        <source>Requests</source>
        <translation>Požadavky</translation>
    </message>
    <message>
        <source>Requests&apos; body (hex)</source>
        <translation>Obsah požadavků (hex)</translation>
    </message>
    <message>
        <source>Remove request</source>
        <translation>Odebrat požadavek</translation>
    </message>
    <message>
        <source>Add new line</source>
        <translation>Přidat řádek</translation>
    </message>
    <message>
        <source>Add request</source>
        <translation>Přidat požadavek</translation>
    </message>
    <message>
        <source>Responses</source>
        <translation>Odpovědi</translation>
    </message>
    <message>
        <source>Request</source>
        <translation>Požadavek</translation>
    </message>
    <message>
        <source>Offset (B)</source>
        <translation>Posun (B)</translation>
    </message>
    <message>
        <source>Length (B)</source>
        <translation>Délka (B)</translation>
    </message>
    <message>
        <source>Default response</source>
        <translation>Výchozí odpověď</translation>
    </message>
    <message>
        <source>Remove response</source>
        <translation>Odebrat odpověď</translation>
    </message>
    <message>
        <source>Add response</source>
        <translation>Přidat odpověď</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>Obecná nastavení</translation>
    </message>
    <message>
        <source>Transmit Power Settings</source>
        <translation>Vysílací výkon</translation>
    </message>
    <message>
        <source>Confirmed:</source>
        <translation>Potvrzování:</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Vypnuto</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Zapnuto</translation>
    </message>
    <message>
        <source>Data Rate:</source>
        <translation>Rychlost dat:</translation>
    </message>
    <message>
        <source>Period:</source>
        <translation>Interval:</translation>
    </message>
    <message>
        <source>Device Tx Power:</source>
        <translation>Výkon vysílače:</translation>
    </message>
    <message>
        <source>Losses:</source>
        <translation>Ztráty:</translation>
    </message>
    <message>
        <source>Antenna Gain:</source>
        <translation>Zisk antény:</translation>
    </message>
    <message>
        <source>&lt;div style=&quot;color: lime;&quot;&gt;Settings Compliant with&lt;/div&gt;</source>
        <translation>&lt;div style=&quot;color: lime;&quot;&gt;Nastavení vyhovuje normě&lt;/div&gt;</translation>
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
        <translation>Skripty</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Načíst</translation>
    </message>
    <message>
        <source>Load file</source>
        <translation>Načíst soubor</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Uložit soubor</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Odeslat</translation>
    </message>
    <message>
        <source>Interactive console</source>
        <translation>Interaktivní konzole</translation>
    </message>
    <message>
        <source>Interactive console:</source>
        <translation>Interaktivní konzole:</translation>
    </message>
    <message>
        <source>Send chunk of code:</source>
        <translation>Odeslat část kódu:</translation>
    </message>
    <message>
        <source>Debug ON</source>
        <translation>Zapnout ladění</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Vymazat</translation>
    </message>
    <message>
        <source>Device info</source>
        <translation>Info o zařízení</translation>
    </message>
    <message>
        <source>Copy Lora Query Add</source>
        <translation>Kopírovat příkaz Přidat</translation>
    </message>
    <message>
        <source>Copy Lora Query Delete</source>
        <translation>Kopírovat příkaz Smazat</translation>
    </message>
    <message>
        <source>Update Firmware:</source>
        <translation>Aktualizace firmwaru:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Procházet</translation>
    </message>
    <message>
        <source>About</source>
        <translation>O aplikaci</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Stav:</translation>
    </message>
    <message>
        <source>FW build:</source>
        <translation>Sestavení FW:</translation>
    </message>
    <message>
        <source> Status:</source>
        <translation> Stav:</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Odpojeno</translation>
    </message>
    <message>
        <source>Firmware not flashed</source>
        <translation>Firmware nebyl nahrán</translation>
    </message>
    <message>
        <source>Not compatible!</source>
        <translation>Není kompatibilní!</translation>
    </message>
    <message>
        <source>Firmware not compatible with connected hardware!</source>
        <translation>Firmware není kompatibilní s připojeným hardwarem!</translation>
    </message>
    <message>
        <source>New fw config:</source>
        <translation>Konfigurace nového FW:</translation>
    </message>
    <message>
        <source>Current fw config:</source>
        <translation>Konfigurace současného FW:</translation>
    </message>
    <message>
        <source>Do you want to force-flash this firmware?</source>
        <translation>Chcete tento firmware přesto nahrát?</translation>
    </message>
    <message>
        <source>The firmware has %1 bytes; the converter&apos;s flash holds at most %2 bytes (%3 pages of %4 bytes).</source>
        <translation>Firmware má %1 bajtů; paměť flash převodníku pojme nejvýše %2 bajtů (%3 stránek po %4 bajtech).</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Chyba</translation>
    </message>
    <message>
        <source>Saving</source>
        <translation>Ukládání</translation>
    </message>
    <message>
        <source>Sending new firmware...</source>
        <translation>Odesílání nového firmwaru...</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Hotovo</translation>
    </message>
    <message>
        <source>The application key must be 32 hexadecimal digits.</source>
        <translation>Aplikační klíč musí mít 32 šestnáctkových číslic.</translation>
    </message>
    <message>
        <source>The application key could not be stored.</source>
        <translation>Aplikační klíč se nepodařilo uložit.</translation>
    </message>
    <message>
        <source>Invalid connection settings</source>
        <translation>Neplatné nastavení komunikace</translation>
    </message>
    <message>
        <source>The baud rate is not a whole number: &quot;%1&quot;</source>
        <translation>Přenosová rychlost není celé číslo: „%1“</translation>
    </message>
    <message>
        <source>The stop bits are not a whole number: &quot;%1&quot;</source>
        <translation>Počet stop bitů není celé číslo: „%1“</translation>
    </message>
    <message>
        <source>The data bits are not a whole number: &quot;%1&quot;</source>
        <translation>Počet datových bitů není celé číslo: „%1“</translation>
    </message>
    <message>
        <source>Request not sent!</source>
        <translation>Požadavek nebyl odeslán!</translation>
    </message>
    <message>
        <source>The device did not answer.</source>
        <translation>Zařízení neodpovědělo.</translation>
    </message>
    <message>
        <source>UART disconnected!</source>
        <translation>UART odpojen!</translation>
    </message>
    <message>
        <source>Loading stopped.</source>
        <translation>Načítání zastaveno.</translation>
    </message>
    <message>
        <source>Loading failed:</source>
        <translation>Načítání selhalo:</translation>
    </message>
    <message>
        <source>Loading device information</source>
        <translation>Načítání informací o zařízení</translation>
    </message>
    <message>
        <source>Loading device configuration</source>
        <translation>Načítání konfigurace zařízení</translation>
    </message>
    <message>
        <source>&lt;div style=&quot;color: red;&quot;&gt;Settings NOT Compliant with&lt;/div&gt;</source>
        <translation>&lt;div style=&quot;color: red;&quot;&gt;Nastavení NEVYHOVUJE normě&lt;/div&gt;</translation>
    </message>
    <message>
        <source>DEVADDR has to be 8 bytes long.</source>
        <translation>DEVADDR musí mít 8 znaků.</translation>
    </message>
    <message>
        <source>Copied to clipboard!</source>
        <translation>Zkopírováno do schránky!</translation>
    </message>
    <message>
        <source>Invalid NB-IoT server address</source>
        <translation>Neplatná adresa serveru NB-IoT</translation>
    </message>
    <message>
        <source>IP address part %1 is not a number</source>
        <translation>Část %1 IP adresy není číslo</translation>
    </message>
    <message>
        <source>IP address part %1 is above 255</source>
        <translation>Část %1 IP adresy je větší než 255</translation>
    </message>
    <message>
        <source>Invalid NB-IoT server port</source>
        <translation>Neplatný port serveru NB-IoT</translation>
    </message>
    <message>
        <source>The port is not a whole number: &quot;%1&quot;</source>
        <translation>Port není celé číslo: „%1“</translation>
    </message>
    <message>
        <source>The port %1 is outside 0 to 65535</source>
        <translation>Port %1 je mimo rozsah 0 až 65535</translation>
    </message>
    <message>
        <source>Please, enter only hexadecimal numbers!</source>
        <translation>Zadávejte prosím jen šestnáctková čísla!</translation>
    </message>
    <message>
        <source>Error in requests list for </source>
        <translation>Chyba v seznamu požadavků pro </translation>
    </message>
    <message>
        <source>Request in row %1: </source>
        <translation>Požadavek na řádku %1: </translation>
    </message>
    <message>
        <source>Maximum length of a request exceeded</source>
        <translation>Překročena maximální délka požadavku</translation>
    </message>
    <message>
        <source>Maximum length of all requests exceeded</source>
        <translation>Překročena maximální celková délka požadavků</translation>
    </message>
    <message>
        <source>The response in row %1 refers to no request</source>
        <translation>Odpověď na řádku %1 neodkazuje na žádný požadavek</translation>
    </message>
    <message>
        <source>The response in row %1 refers to request row %2, which is empty</source>
        <translation>Odpověď na řádku %1 odkazuje na řádek požadavku %2, který je prázdný</translation>
    </message>
    <message>
        <source>The response in row %1 refers to request row %2, which does not exist</source>
        <translation>Odpověď na řádku %1 odkazuje na řádek požadavku %2, který neexistuje</translation>
    </message>
    <message>
        <source>Error in responses list for </source>
        <translation>Chyba v seznamu odpovědí pro </translation>
    </message>
    <message>
        <source>Response in row %1: request, offset and length must be whole numbers</source>
        <translation>Odpověď na řádku %1: požadavek, posun a délka musí být celá čísla</translation>
    </message>
    <message>
        <source>Maximum number of all responses exceeded</source>
        <translation>Překročen maximální počet odpovědí</translation>
    </message>
    <message>
        <source>DEVADDR %1 is not a hexadecimal number of up to 8 digits</source>
        <translation>DEVADDR %1 není šestnáctkové číslo o nejvýše 8 číslicích</translation>
    </message>
    <message>
        <source>Configuration not saved completely!</source>
        <translation>Konfigurace nebyla uložena celá!</translation>
    </message>
    <message>
        <source>no pair of hexadecimal digits at character %1</source>
        <translation>na znaku %1 není dvojice šestnáctkových číslic</translation>
    </message>
    <message>
        <source>Backup not written: %1</source>
        <translation>Záloha nebyla zapsána: %1</translation>
    </message>
    <message>
        <source>Wrong format of configuration file:</source>
        <translation>Chybný formát konfiguračního souboru:</translation>
    </message>
    <message>
        <source>Member &apos;%1&apos; has the wrong type</source>
        <translation>Položka „%1“ má nesprávný typ</translation>
    </message>
    <message>
        <source>The file does not hold a JSON object</source>
        <translation>Soubor neobsahuje objekt JSON</translation>
    </message>
    <message>
        <source>The file cannot be read: %1</source>
        <translation>Soubor nelze přečíst: %1</translation>
    </message>
    <message>
        <source>Request %1 (%2) is a Modbus RTU frame (its CRC-16 is valid), not an M-Bus frame for this M-Bus converter</source>
        <translation>Požadavek %1 (%2) je rámec Modbus RTU (jeho CRC-16 je platné), ne rámec M-Bus pro tento převodník M-Bus</translation>
    </message>
    <message>
        <source>Request %1 (%2) is an M-Bus frame, not a Modbus RTU frame (its CRC-16 does not match) for this RS485 converter</source>
        <translation>Požadavek %1 (%2) je rámec M-Bus, ne rámec Modbus RTU (jeho CRC-16 nesouhlasí) pro tento převodník RS485</translation>
    </message>
    <message>
        <source>The file is larger than %1 MiB, too large for a configuration</source>
        <translation>Soubor je větší než %1 MiB, na konfiguraci je příliš velký</translation>
    </message>
    <message>
        <source>The file is not JSON: error at byte %1</source>
        <translation>Soubor není ve formátu JSON: chyba na bajtu %1</translation>
    </message>
    <message>
        <source>The file nests values deeper than %1 levels</source>
        <translation>Soubor vnořuje hodnoty hlouběji než do %1 úrovní</translation>
    </message>
    <message>
        <source>The file cannot be written: %1</source>
        <translation>Soubor nelze zapsat: %1</translation>
    </message>
    <message>
        <source>Failed to save YAML file!</source>
        <translation>Soubor YAML se nepodařilo uložit!</translation>
    </message>
    <message>
        <source>Restarting...</source>
        <translation>Restartování...</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Hotovo!</translation>
    </message>
    <message>
        <source>Waiting for device to connect</source>
        <translation>Čekání na připojení zařízení</translation>
    </message>
    <message>
        <source>Device not responding!</source>
        <translation>Zařízení neodpovídá!</translation>
    </message>
    <message>
        <source>Entering LUA interactive console...</source>
        <translation>Spouštění interaktivní konzole LUA...</translation>
    </message>
    <message>
        <source>-- LUA Interactive Console Active --</source>
        <translation>-- Interaktivní konzole LUA je aktivní --</translation>
    </message>
    <message>
        <source>Device has been reset!</source>
        <translation>Zařízení bylo resetováno!</translation>
    </message>
    <message>
        <source>Loading file</source>
        <translation>Načítání souboru</translation>
    </message>
    <message>
        <source>File loaded successfully</source>
        <translation>Soubor byl úspěšně načten</translation>
    </message>
    <message>
        <source>Could not load file</source>
        <translation>Nelze načíst soubor</translation>
    </message>
    <message>
        <source>Missing functions in your Lua script</source>
        <translation>Ve vašem skriptu Lua chybí funkce</translation>
    </message>
    <message>
        <source>Failed to read fragments file!</source>
        <translation>Soubor fragmentů se nepodařilo přečíst!</translation>
    </message>
    <message>
        <source>Compiling Lua code...</source>
        <translation>Překlad kódu Lua...</translation>
    </message>
    <message>
        <source>Error compiling Lua code!</source>
        <translation>Chyba při překladu kódu Lua!</translation>
    </message>
    <message>
        <source>The Lua cross compiler did not finish within %1 s</source>
        <translation>Křížový překladač Lua neskončil do %1 s</translation>
    </message>
    <message>
        <source>Unsupported operating system!</source>
        <translation>Nepodporovaný operační systém!</translation>
    </message>
    <message>
        <source>Missing lua cross binary</source>
        <translation>Chybí křížový překladač Lua</translation>
    </message>
    <message>
        <source>No binary output from Lua cross compiler!</source>
        <translation>Křížový překladač Lua nevytvořil žádný binární výstup!</translation>
    </message>
    <message>
        <source>Failed to save lua file!</source>
        <translation>Soubor Lua se nepodařilo uložit!</translation>
    </message>
    <message>
        <source>The script holds characters that the system&apos;s encoding cannot store</source>
        <translation>Skript obsahuje znaky, které kódování systému neumí uložit</translation>
    </message>
    <message>
        <source>Line %1: </source>
        <translation>Řádek %1: </translation>
    </message>
    <message>
        <source>Writing Lua code...</source>
        <translation>Zápis kódu Lua...</translation>
    </message>
    <message>
        <source>Request written successfully</source>
        <translation>Požadavek byl úspěšně zapsán</translation>
    </message>
    <message>
        <source>Lua script not uploaded</source>
        <translation>Skript Lua nebyl nahrán</translation>
    </message>
    <message>
        <source>Num of coils</source>
        <translation>Počet cívek</translation>
    </message>
    <message>
        <source>Num of inputs</source>
        <translation>Počet vstupů</translation>
    </message>
    <message>
        <source>Num of registers</source>
        <translation>Počet registrů</translation>
    </message>
    <message>
        <source>can be max</source>
        <translation>může být nejvýše</translation>
    </message>
    <message>
        <source>A write to the converter is in progress.</source>
        <translation>Probíhá zápis do převodníku.</translation>
    </message>
    <message>
        <source>Closing now stops it at the next frame and leaves the converter partly written and not restarted.</source>
        <translation>Zavřením se zápis zastaví na dalším rámci; převodník zůstane zapsaný jen částečně a nerestartovaný.</translation>
    </message>
    <message>
        <source>Close anyway</source>
        <translation>Přesto zavřít</translation>
    </message>
    <message>
        <source>Could not open port</source>
        <translation>Nelze otevřít port</translation>
    </message>
    <message>
        <source>Waiting for device to respond...</source>
        <translation>Čekání na odpověď zařízení...</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Odpojit</translation>
    </message>
    <message>
        <source>No valid firmware has been found in device</source>
        <translation>V zařízení nebyl nalezen platný firmware</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>připojen</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Není k dispozici</translation>
    </message>
    <message>
        <source>Please, flash the newest firmware.</source>
        <translation>Nahrajte prosím nejnovější firmware.</translation>
    </message>
    <message>
        <source>Device is not yet configured.</source>
        <translation>Zařízení ještě není nakonfigurováno.</translation>
    </message>
    <message>
        <source>Missing configuration of</source>
        <translation>Chybí konfigurace</translation>
    </message>
    <message>
        <source>Lua script had an error and has been replaced with previous one.</source>
        <translation>Skript Lua obsahoval chybu a byl nahrazen předchozím.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Upozornění</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Informace</translation>
    </message>
    <message>
        <source>A firmware update is in progress.</source>
        <translation>Probíhá aktualizace firmwaru.</translation>
    </message>
    <message>
        <source>Closing now stops it at once; the converter may be left without valid firmware until it is flashed again.</source>
        <translation>Zavřením se aktualizace okamžitě zastaví; převodník může zůstat bez platného firmwaru, dokud se firmware znovu nenahraje.</translation>
    </message>
    <message>
        <source>Open firmware file</source>
        <translation>Otevřít soubor s firmwarem</translation>
    </message>
    <message>
        <source>Firmware files (*.fw)</source>
        <translation>Soubory firmwaru (*.fw)</translation>
    </message>
    <message>
        <source>Change application key...</source>
        <translation>Změnit aplikační klíč...</translation>
    </message>
    <message>
        <source>Right-click to change the application key</source>
        <translation>Aplikační klíč změníte kliknutím pravým tlačítkem</translation>
    </message>
    <message>
        <source>Application key changed.</source>
        <translation>Aplikační klíč byl změněn.</translation>
    </message>
    <message>
        <source>Application key</source>
        <translation>Aplikační klíč</translation>
    </message>
    <message>
        <source>Application key for the lora-query add command (32 hexadecimal digits):</source>
        <translation>Aplikační klíč pro příkaz lora-query add (32 šestnáctkových číslic):</translation>
    </message>
    <message>
        <source>Lua files (*.lua)</source>
        <translation>Soubory Lua (*.lua)</translation>
    </message>
    <message>
        <source>Save Lua script</source>
        <translation>Uložit skript Lua</translation>
    </message>
    <message>
        <source>Open Lua script</source>
        <translation>Otevřít skript Lua</translation>
    </message>
    <message>
        <source>Failed to load lua file due to wrong format!</source>
        <translation>Soubor Lua se nepodařilo načíst kvůli chybnému formátu!</translation>
    </message>
    <message>
        <source>Debug OFF</source>
        <translation>Vypnout ladění</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Zrušit</translation>
    </message>
    <message>
        <source>Compiling cancelled</source>
        <translation>Překlad zrušen</translation>
    </message>
    <message>
        <source>Looked for %1 in: %2</source>
        <translation>Hledáno %1 v: %2</translation>
    </message>
    <message>
        <source>Compatibility unknown!</source>
        <translation>Kompatibilita neznámá!</translation>
    </message>
    <message>
        <source>The converter&apos;s compatibility value could not be read, so the firmware cannot be checked against its hardware.</source>
        <translation>Hodnotu kompatibility převodníku se nepodařilo přečíst, takže firmware nelze ověřit vůči jeho hardwaru.</translation>
    </message>
    <message>
        <source>The file has %1 bytes, too few for firmware: at least one page of %2 bytes besides the 4 bytes of its compatibility value.</source>
        <translation>Soubor má %1 bajtů, na firmware příliš málo: potřebuje alespoň jednu stránku o %2 bajtech kromě 4 bajtů hodnoty kompatibility.</translation>
    </message>
    <message>
        <source>The converter is now in its bootloader without valid firmware and must be flashed again; it will be found in BOOT mode.</source>
        <translation>Převodník je nyní ve svém zavaděči bez platného firmwaru a musí být znovu naflashován; bude nalezen v režimu BOOT.</translation>
    </message>
    <message>
        <source>The firmware update failed</source>
        <translation>Aktualizace firmwaru selhala</translation>
    </message>
    <message>
        <source>The converter did not acknowledge &quot;%1&quot; and answers no more; it was not restarted.</source>
        <translation>Převodník nepotvrdil „%1“ a už neodpovídá; nebyl restartován.</translation>
    </message>
    <message>
        <source>The converter did not acknowledge &quot;%1&quot; and answers no more. It keeps its previous script.</source>
        <translation>Převodník nepotvrdil „%1“ a už neodpovídá. Ponechává si svůj předchozí skript.</translation>
    </message>
    <message>
        <source>The converter did not acknowledge &quot;%1&quot; and answers no more. The script stored in the converter is now incomplete; Lua has been switched off so that it does not run. Upload the script again, or restore the backup (Load From File, then Save To Device).</source>
        <translation>Převodník nepotvrdil „%1“ a už neodpovídá. Skript uložený v převodníku je nyní neúplný; Lua byla vypnuta, aby se skript nespustil. Nahrajte skript znovu, nebo obnovte zálohu (Načíst ze souboru, poté Uložit do zařízení).</translation>
    </message>
    <message>
        <source>The converter did not acknowledge &quot;%1&quot; and answers no more. The script stored in the converter is now incomplete, and Lua could not be switched off. Once the converter answers again, upload the script again, or restore the backup (Load From File, then Save To Device).</source>
        <translation>Převodník nepotvrdil „%1“ a už neodpovídá. Skript uložený v převodníku je nyní neúplný a Lua se nepodařilo vypnout. Jakmile převodník znovu odpoví, nahrajte skript znovu, nebo obnovte zálohu (Načíst ze souboru, poté Uložit do zařízení).</translation>
    </message>
    <message>
        <source>%1 waiting journal record(s) could never be sent and were moved to the table %2 of %3.</source>
        <translation>Čekající záznamy deníku (%1) nebylo nikdy možné odeslat; byly přesunuty do tabulky %2 v %3.</translation>
    </message>
    <message>
        <source>The journal record waits and is sent later:</source>
        <translation>Záznam deníku čeká a bude odeslán později:</translation>
    </message>
    <message>
        <source>The journal record was not written:</source>
        <translation>Záznam deníku nebyl zapsán:</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historie</translation>
    </message>
    <message>
        <source>The journal&apos;s records of this converter; right-click to choose the journal</source>
        <translation>Záznamy deníku o tomto převodníku; pravým tlačítkem zvolíte deník</translation>
    </message>
    <message>
        <source>Change journal...</source>
        <translation>Změnit deník...</translation>
    </message>
    <message>
        <source>No converter loaded: its DEVEUI is not known.</source>
        <translation>Není načten žádný převodník: jeho DEVEUI není známo.</translation>
    </message>
    <message>
        <source>The journal could not be read.</source>
        <translation>Deník nelze přečíst.</translation>
    </message>
    <message>
        <source>Journal not changed.</source>
        <translation>Deník nebyl změněn.</translation>
    </message>
    <message>
        <source>Journal changed.</source>
        <translation>Deník byl změněn.</translation>
    </message>
    <message>
        <source>Journal</source>
        <translation>Deník</translation>
    </message>
    <message>
        <source>Journal URL: sqlite:PATH or postgresql://USER@HOST[:PORT]/DB (the password comes from PGPASSWORD or ~/.pgpass):</source>
        <translation>URL deníku: sqlite:CESTA nebo postgresql://UŽIVATEL@HOSTITEL[:PORT]/DB (heslo se bere z PGPASSWORD nebo ~/.pgpass):</translation>
    </message>
    <message>
        <source>History of %1</source>
        <translation>Historie %1</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Operace</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Výsledek</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>Stanice</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Uživatel</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Záloha</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Důvod</translation>
    </message>
    <message>
        <source>Not a port name this tool knows; a port on another machine is rfc2217://HOST:PORT or tcp://HOST:PORT</source>
        <translation>Tento název portu nástroj nezná; port na jiném počítači se zadává jako rfc2217://HOST:PORT nebo tcp://HOST:PORT</translation>
    </message>
    <message>
        <source>You may not use %1. On Debian, add your user to the dialout group (as root: adduser YOUR-NAME dialout), then log out and in again.</source>
        <translation>Nemáte oprávnění používat %1. V Debianu přidejte svého uživatele do skupiny dialout (jako root: adduser VAŠE-JMÉNO dialout), pak se odhlaste a znovu přihlaste.</translation>
    </message>
    <message>
        <source>%1 is in use by another program. Close that program, then connect again.</source>
        <translation>%1 používá jiný program. Zavřete ho a pak se připojte znovu.</translation>
    </message>
    <message>
        <source>Could not connect to %1: %2</source>
        <translation>Nelze se připojit k %1: %2</translation>
    </message>
    <message>
        <source>%1 does not take RFC 2217 serial port settings; if it publishes the port raw, use tcp://%1</source>
        <translation>%1 nepřijímá nastavení sériového portu podle RFC 2217; pokud port zveřejňuje bez protokolu, použijte tcp://%1</translation>
    </message>
    <message>
        <source>%1 did not complete the RFC 2217 negotiation</source>
        <translation>%1 nedokončil vyjednávání RFC 2217</translation>
    </message>
    <message>
        <source>%1 did not set the line to 115200 8N1 without flow control</source>
        <translation>%1 nenastavil linku na 115200 8N1 bez řízení toku</translation>
    </message>
    <message>
        <source>The backup could not be written.</source>
        <translation>Zálohu se nepodařilo zapsat.</translation>
    </message>
    <message>
        <source>Without it, what the converter holds now cannot be put back. Write to the converter all the same?</source>
        <translation>Bez ní nelze obnovit to, co převodník nyní obsahuje. Přesto zapsat do převodníku?</translation>
    </message>
    <message>
        <source>Write without backup</source>
        <translation>Zapsat bez zálohy</translation>
    </message>
    <message>
        <source>Ports on a serial server cannot be opened: %1</source>
        <translation>Porty na sériovém serveru nelze otevřít: %1</translation>
    </message>
    <message>
        <source>Coil state</source>
        <translation>Stav cívky</translation>
    </message>
    <message>
        <source>Value to write</source>
        <translation>Zapisovaná hodnota</translation>
    </message>
    <message>
        <source>Slave ID 0 is the broadcast address: no slave answers a read sent to it</source>
        <translation>Adresa slave 0 je adresa všesměrového vysílání: na čtení poslané na ni žádný slave neodpoví</translation>
    </message>
    <message>
        <source>Slave IDs 0xF8 to 0xFF (248 to 255) are reserved</source>
        <translation>Adresy slave 0xF8 až 0xFF (248 až 255) jsou rezervované</translation>
    </message>
    <message>
        <source>must be 0x0000 (Off) or 0xFF00 (On)</source>
        <translation>musí být 0x0000 (vypnuto) nebo 0xFF00 (zapnuto)</translation>
    </message>
    <message>
        <source>must be at least</source>
        <translation>musí být alespoň</translation>
    </message>
    <message>
        <source>it is not text in the system&apos;s encoding (%1); save it in that encoding</source>
        <translation>není to text v kódování systému (%1); uložte jej v tomto kódování</translation>
    </message>
    <message>
        <source>Stop the firmware update</source>
        <translation>Zastavit aktualizaci firmwaru</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Zastavit</translation>
    </message>
    <message>
        <source>about %1 left</source>
        <translation>zbývá asi %1</translation>
    </message>
    <message>
        <source>Configuration loaded in %1</source>
        <translation>Konfigurace načtena za %1</translation>
    </message>
    <message>
        <source>Configuration written in %1</source>
        <translation>Konfigurace zapsána za %1</translation>
    </message>
    <message>
        <source>Stop the firmware update?</source>
        <translation>Zastavit aktualizaci firmwaru?</translation>
    </message>
    <message>
        <source>The converter stays in its bootloader without valid firmware until it is flashed again.</source>
        <translation>Převodník zůstane ve svém zavaděči bez platného firmwaru, dokud nebude znovu naflashován.</translation>
    </message>
    <message>
        <source>Firmware written: %1 bytes in %2</source>
        <translation>Firmware zapsán: %1 bajtů za %2</translation>
    </message>
    <message>
        <source>Lua script written in %1</source>
        <translation>Skript Lua zapsán za %1</translation>
    </message>
    <message>
        <source>There is no port %1. Plug the adapter in, or pick another port from the list.</source>
        <translation>Port %1 neexistuje. Připojte adaptér, nebo vyberte jiný port ze seznamu.</translation>
    </message>
    <message>
        <source>Maker: %1</source>
        <translation>Výrobce: %1</translation>
    </message>
    <message>
        <source>Serial number: %1</source>
        <translation>Sériové číslo: %1</translation>
    </message>
    <message>
        <source>Leads to %1</source>
        <translation>Odkazuje na %1</translation>
    </message>
    <message>
        <source>Tx power %1 dBm + gain %2 dBi - losses %3 dB&lt;br&gt;= %4 dBm, above the limit of %5 dBm</source>
        <translation>Výkon %1 dBm + zisk %2 dBi - ztráty %3 dB&lt;br&gt;= %4 dBm, nad limitem %5 dBm</translation>
    </message>
    <message>
        <source>timing</source>
        <translation>interval</translation>
    </message>
    <message>
        <source>connection</source>
        <translation>komunikace</translation>
    </message>
    <message>
        <source>LoRa settings</source>
        <translation>nastavení LoRa</translation>
    </message>
    <message>
        <source>NB-IoT settings</source>
        <translation>nastavení NB-IoT</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 a %2</translation>
    </message>
    <message>
        <source>Lua upload</source>
        <translation>Nahrání Lua</translation>
    </message>
    <message>
        <source>Firmware update</source>
        <translation>Aktualizace firmwaru</translation>
    </message>
    <message>
        <source>Restore from backup</source>
        <translation>Obnova ze zálohy</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Selhalo</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Zastaveno</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Čas</translation>
    </message>
    <message>
        <source>Connect to the port chosen, or disconnect</source>
        <translation>Připojit se ke zvolenému portu, nebo odpojit</translation>
    </message>
    <message>
        <source>bus settings</source>
        <translation>nastavení sběrnice</translation>
    </message>
    <message>
        <source>requests</source>
        <translation>požadavky</translation>
    </message>
    <message>
        <source>responses</source>
        <translation>odpovědi</translation>
    </message>
    <message>
        <source>period</source>
        <translation>interval</translation>
    </message>
    <message>
        <source>time and date</source>
        <translation>čas a datum</translation>
    </message>
    <message>
        <source>new DEVADDR</source>
        <translation>nová DEVADDR</translation>
    </message>
    <message>
        <source>Lua on/off</source>
        <translation>zapnutí Lua</translation>
    </message>
    <message>
        <source>Line lost during the restart!</source>
        <translation>Spojení ztraceno během restartu!</translation>
    </message>
    <message>
        <source>closing the window</source>
        <translation>zavřením okna</translation>
    </message>
    <message>
        <source>Nothing was written: the converter&apos;s configuration could not be read for its backup.</source>
        <translation>Nic nebylo zapsáno: konfiguraci převodníku se nepodařilo přečíst pro zálohu.</translation>
    </message>
    <message>
        <source>loading a file</source>
        <translation>načtením souboru</translation>
    </message>
    <message>
        <source>Write the settings from file %1 to converter %2?</source>
        <translation>Zapsat nastavení ze souboru %1 do převodníku %2?</translation>
    </message>
    <message>
        <source>Write the settings loaded from %1 to converter %2?</source>
        <translation>Zapsat nastavení načtená z %1 do převodníku %2?</translation>
    </message>
    <message>
        <source>What the converter holds now is read and kept in a backup first.</source>
        <translation>To, co převodník nyní obsahuje, se nejprve přečte a uloží do zálohy.</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Zapsat</translation>
    </message>
    <message>
        <source>Don&apos;t ask again for this file</source>
        <translation>U tohoto souboru se už neptat</translation>
    </message>
    <message>
        <source>Don&apos;t ask again for these settings</source>
        <translation>U těchto nastavení se už neptat</translation>
    </message>
    <message>
        <source>The settings have unsaved edits.</source>
        <translation>Nastavení obsahuje neuložené změny.</translation>
    </message>
    <message>
        <source>Save them to a file before %1?</source>
        <translation>Uložit je do souboru před %1?</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Zahodit</translation>
    </message>
    <message>
        <source>%1, edited</source>
        <translation>%1, upraveno</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>The serial line was lost during Save To Device.</source>
        <translation>Během ukládání do zařízení bylo ztraceno sériové spojení.</translation>
    </message>
    <message>
        <source>The converter stopped answering during Save To Device.</source>
        <translation>Převodník přestal během ukládání do zařízení odpovídat.</translation>
    </message>
    <message>
        <source>Nothing was written.</source>
        <translation>Nic nebylo zapsáno.</translation>
    </message>
    <message>
        <source>Written: %1.</source>
        <translation>Zapsáno: %1.</translation>
    </message>
    <message>
        <source>Not written: %1.</source>
        <translation>Nezapsáno: %1.</translation>
    </message>
    <message>
        <source>The converter was not restarted.</source>
        <translation>Převodník nebyl restartován.</translation>
    </message>
    <message>
        <source>Whether the converter restarted is not known.</source>
        <translation>Není známo, zda se převodník restartoval.</translation>
    </message>
    <message>
        <source>No backup was written.</source>
        <translation>Žádná záloha nebyla zapsána.</translation>
    </message>
    <message>
        <source>The backup of what it held before: %1</source>
        <translation>Záloha předchozího obsahu: %1</translation>
    </message>
    <message>
        <source>Connect again and press Load From Device to see what the converter holds.</source>
        <translation>Připojte se znovu a stiskněte Načíst ze zařízení, abyste viděli, co převodník obsahuje.</translation>
    </message>
    <message>
        <source>To put it back as it was: connect again, Load From File on the backup, then Save To Device. Or press Save To Device again to write all of it.</source>
        <translation>Obnovení původního stavu: připojte se znovu, Načíst ze souboru se zálohou, poté Uložit do zařízení. Nebo znovu stiskněte Uložit do zařízení a zapište vše.</translation>
    </message>
    <message>
        <source>Connect again and press Save To Device to write all of it.</source>
        <translation>Připojte se znovu a stiskněte Uložit do zařízení, abyste zapsali vše.</translation>
    </message>
    <message>
        <source>Loaded from %1 at %2</source>
        <translation>Načteno z %1 v %2</translation>
    </message>
    <message>
        <source>From file %1</source>
        <translation>Ze souboru %1</translation>
    </message>
    <message>
        <source>Edited</source>
        <translation>Upraveno</translation>
    </message>
    <message>
        <source>The serial line was lost.</source>
        <translation>Sériové spojení bylo ztraceno.</translation>
    </message>
    <message>
        <source>%1 is open already in this program.</source>
        <translation>%1 je v tomto programu už otevřen.</translation>
    </message>
    <message>
        <source>%1 is open already in this program, as %2.</source>
        <translation>%1 je v tomto programu už otevřen jako %2.</translation>
    </message>
    <message>
        <source>%1 is not a serial port.</source>
        <translation>%1 není sériový port.</translation>
    </message>
    <message>
        <source>%1 sent %2 bytes without a pause</source>
        <translation>%1 poslal %2 bajtů bez přestávky</translation>
    </message>
    <message>
        <source>%1: the serial server says the port is in use</source>
        <translation>%1: sériový server hlásí, že port je používán</translation>
    </message>
    <message>
        <source>%1: the serial server sent %2 bytes without a pause</source>
        <translation>%1: sériový server poslal %2 bajtů bez přestávky</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pozastavit</translation>
    </message>
    <message>
        <source>Stop adding new lines to the view</source>
        <translation>Přestat přidávat nové řádky do zobrazení</translation>
    </message>
    <message>
        <source>Hide pings</source>
        <translation>Skrýt pingy</translation>
    </message>
    <message>
        <source>Search (Enter: next match)</source>
        <translation>Hledat (Enter: další výskyt)</translation>
    </message>
</context>
</TS>
