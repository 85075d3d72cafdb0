<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Banner</name>
    <message>
        <source>Live Quote</source>
        <translation>Kurs</translation>
    </message>
    <message>
        <source>Bid &amp; ASK</source>
        <translation>Geld &amp; Brief</translation>
    </message>
    <message>
        <source>Alert</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Umsatz</translation>
    </message>
    <message>
        <source>Control Panel</source>
        <translation>Steuerzentrale</translation>
    </message>
    <message>
        <source>close the banner</source>
        <translation>Banner schließen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Home page</source>
        <translation>Startseite</translation>
    </message>
    <message>
        <source>Last trade %1</source>
        <translation>Letzter Kurs %1</translation>
    </message>
    <message>
        <source>Bid %1</source>
        <translation>Geld %1</translation>
    </message>
    <message>
        <source>Ask %1</source>
        <translation>Brief %1</translation>
    </message>
    <message>
        <source>Volume %1</source>
        <translation>Umsatz %1</translation>
    </message>
    <message>
        <source>Trade time %1</source>
        <translation>Handelszeit %1</translation>
    </message>
    <message>
        <source>low alert %1, crossed</source>
        <translation>unterer Alarm %1, unterschritten</translation>
    </message>
    <message>
        <source>low alert %1</source>
        <translation>unterer Alarm %1</translation>
    </message>
    <message>
        <source>high alert %1, crossed</source>
        <translation>oberer Alarm %1, überschritten</translation>
    </message>
    <message>
        <source>high alert %1</source>
        <translation>oberer Alarm %1</translation>
    </message>
    <message>
        <source>up</source>
        <translation>steigend</translation>
    </message>
    <message>
        <source>down</source>
        <translation>fallend</translation>
    </message>
    <message>
        <source>Trade Time:</source>
        <translation>Handelszeit:</translation>
    </message>
    <message>
        <source> Stock Name :  </source>
        <translation> Name:  </translation>
    </message>
    <message>
        <source>    Stock Market:  </source>
        <translation>    Börse:  </translation>
    </message>
    <message>
        <source>Copyright © Brivana. All rights reserved.</source>
        <translation>Copyright © Brivana. Alle Rechte vorbehalten.</translation>
    </message>
</context>
<context>
    <name>ControlPanel</name>
    <message>
        <source>%1 – no account</source>
        <translation>%1 – ohne Konto</translation>
    </message>
    <message>
        <source>%1 – free key</source>
        <translation>%1 – kostenloser Schlüssel</translation>
    </message>
    <message>
        <source>%1 – account</source>
        <translation>%1 – mit Konto</translation>
    </message>
    <message>
        <source>Own source (KeyData.xml)</source>
        <translation>Eigene Quelle (KeyData.xml)</translation>
    </message>
    <message>
        <source>The Bottom threshold &quot;%1&quot; is not a number.</source>
        <translation>Die untere Schwelle „%1“ ist keine Zahl.</translation>
    </message>
    <message>
        <source>The Top threshold &quot;%1&quot; is not a number.</source>
        <translation>Die obere Schwelle „%1“ ist keine Zahl.</translation>
    </message>
    <message>
        <source>Type a number such as %1, or leave the box empty for no threshold. No threshold was saved for %2.</source>
        <translation>Geben Sie eine Zahl wie %1 ein, oder lassen Sie das Feld leer, um keine Schwelle zu setzen. Für %2 wurde keine Schwelle gespeichert.</translation>
    </message>
    <message>
        <source>Stock Symbol Not Found. </source>
        <translation>Das Symbol wurde nicht gefunden. </translation>
    </message>
    <message>
        <source>You just have 20 stock symbols access right.</source>
        <translation>Ihre Beobachtungsliste fasst höchstens 20 Symbole.</translation>
    </message>
</context>
<context>
    <name>ControlPanelWindow</name>
    <message>
        <source>Stock Symbol</source>
        <translation>Symbol</translation>
    </message>
    <message>
        <source>Stock Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Market</source>
        <translation>Börse</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Unten</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Oben</translation>
    </message>
    <message>
        <source>Quote source:</source>
        <translation>Kursquelle:</translation>
    </message>
    <message>
        <source>Terms and limits of the quote source</source>
        <translation>Bedingungen und Grenzen der Kursquelle</translation>
    </message>
    <message>
        <source>Find Symbol</source>
        <translation>Symbol suchen</translation>
    </message>
    <message>
        <source>Country:</source>
        <translation>Land:</translation>
    </message>
    <message>
        <source>Exchange:</source>
        <translation>Börsenplatz:</translation>
    </message>
    <message>
        <source>Symbol:</source>
        <translation>Symbol:</translation>
    </message>
    <message>
        <source>Look up Symbol</source>
        <translation>Symbol nachschlagen</translation>
    </message>
    <message>
        <source>Add Stock</source>
        <translation>Aktie hinzufügen</translation>
    </message>
    <message>
        <source>Stock Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Market:</source>
        <translation>Börse:</translation>
    </message>
    <message>
        <source>Stock ID:</source>
        <translation>Symbol:</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Delete Symbol</source>
        <translation>Symbol löschen</translation>
    </message>
    <message>
        <source>Enable Alert Sound</source>
        <translation>Warnton einschalten</translation>
    </message>
    <message>
        <source>Disable Alert Sound</source>
        <translation>Warnton ausschalten</translation>
    </message>
    <message>
        <source>Alert Sound</source>
        <translation>Warnton</translation>
    </message>
    <message>
        <source>Watch List</source>
        <translation>Beobachtungsliste</translation>
    </message>
    <message>
        <source>Not known to %1</source>
        <translation>Bei %1 unbekannt</translation>
    </message>
    <message>
        <source>This desktop does not let the banner dock at the bottom of the screen. It shows as a window of its own, which you can move.</source>
        <translation>Diese Arbeitsoberfläche lässt das Banner nicht am unteren Bildschirmrand andocken. Es erscheint als eigenes Fenster, das Sie verschieben können.</translation>
    </message>
    <message>
        <source>%1 does not know the symbol %2, so the banner shows no quote for it.</source>
        <translation>%1 kennt das Symbol %2 nicht; das Banner zeigt dafür keinen Kurs.</translation>
    </message>
</context>
<context>
    <name>CredentialCache</name>
    <message>
        <source>this desktop has no keyring to keep it in</source>
        <translation>diese Arbeitsumgebung hat keinen Schlüsselbund, der sie aufbewahren könnte</translation>
    </message>
    <message>
        <source>the desktop keyring stayed locked or the request was declined</source>
        <translation>der Schlüsselbund der Arbeitsumgebung blieb gesperrt, oder die Anfrage wurde abgelehnt</translation>
    </message>
    <message>
        <source>the desktop keyring reported an error</source>
        <translation>der Schlüsselbund der Arbeitsumgebung meldete einen Fehler</translation>
    </message>
    <message>
        <source>Your sign-in name and password were not remembered: %1. Please type them at the next sign-in.</source>
        <translation>Ihr Anmeldename und Ihr Passwort wurden nicht gespeichert: %1. Bitte geben Sie sie bei der nächsten Anmeldung erneut ein.</translation>
    </message>
    <message>
        <source>Your sign-in name and password could not be remembered: %1</source>
        <translation>Ihr Anmeldename und Ihr Passwort konnten nicht gespeichert werden: %1</translation>
    </message>
</context>
<context>
    <name>SignInWindow</name>
    <message>
        <source>Sorry, we could not sign you in because the sign-in name you entered does not exist or your password is incorrect.</source>
        <translation>Die Anmeldung ist leider fehlgeschlagen: Den eingegebenen Anmeldenamen gibt es nicht, oder Ihr Passwort ist falsch.</translation>
    </message>
    <message>
        <source>This password is too long: the Brivana service accepts passwords of at most %1 characters.</source>
        <translation>Dieses Passwort ist zu lang: Der Brivana-Dienst nimmt Passwörter mit höchstens %1 Zeichen an.</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>New User?</source>
        <translation>Neu hier?</translation>
    </message>
    <message>
        <source>I want this computer remember my name and password</source>
        <translation>Diesen Computer meinen Namen und mein Passwort merken lassen</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>I Forgot the password !</source>
        <translation>Passwort vergessen?</translation>
    </message>
</context>
<context>
    <name>SourceKeyCheck</name>
    <message>
        <source>no answer</source>
        <translation>keine Antwort</translation>
    </message>
    <message>
        <source>it answered with HTTP status %1</source>
        <translation>sie antwortete mit dem HTTP-Status %1</translation>
    </message>
    <message>
        <source>this desktop has no keyring to keep it in</source>
        <translation>diese Arbeitsumgebung hat keinen Schlüsselbund, der ihn aufbewahren könnte</translation>
    </message>
    <message>
        <source>the desktop keyring stayed locked or the request was declined</source>
        <translation>der Schlüsselbund der Arbeitsumgebung blieb gesperrt, oder die Anfrage wurde abgelehnt</translation>
    </message>
    <message>
        <source>the desktop keyring reported an error</source>
        <translation>der Schlüsselbund der Arbeitsumgebung meldete einen Fehler</translation>
    </message>
    <message>
        <source>The key for %1 was not remembered: %2. It is used until Brivana ends; please give it again at the next start.</source>
        <translation>Der Schlüssel für %1 wurde nicht gespeichert: %2. Er gilt, bis Brivana beendet wird; bitte geben Sie ihn beim nächsten Start erneut ein.</translation>
    </message>
</context>
<context>
    <name>SourceKeyWindow</name>
    <message>
        <source>Key for %1</source>
        <translation>Schlüssel für %1</translation>
    </message>
    <message>
        <source>%1 needs a key of your own. A free key is had at its sign-up page.</source>
        <translation>%1 braucht einen eigenen Schlüssel. Einen kostenlosen Schlüssel erhalten Sie auf der Registrierungsseite.</translation>
    </message>
    <message>
        <source>%1 needs a key of your own.</source>
        <translation>%1 braucht einen eigenen Schlüssel.</translation>
    </message>
    <message>
        <source>&amp;Key:</source>
        <translation>&amp;Schlüssel:</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>A&amp;nzeigen</translation>
    </message>
    <message>
        <source>Show the key</source>
        <translation>Schlüssel anzeigen</translation>
    </message>
    <message>
        <source>Sign-up page</source>
        <translation>Registrierungsseite</translation>
    </message>
    <message>
        <source>Sign-up page of %1</source>
        <translation>Registrierungsseite von %1</translation>
    </message>
    <message>
        <source>Opens %1 in the browser</source>
        <translation>Öffnet %1 im Browser</translation>
    </message>
    <message>
        <source>&amp;Remember the key in the desktop keyring</source>
        <translation>Schlüssel im Schlüsselbund der Arbeitsumgebung &amp;merken</translation>
    </message>
    <message>
        <source>Remember the key in the desktop keyring</source>
        <translation>Schlüssel im Schlüsselbund der Arbeitsumgebung merken</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>%1 refused this key.</source>
        <translation>%1 hat diesen Schlüssel abgelehnt.</translation>
    </message>
    <message>
        <source>%1 could not be reached: %2. Try again later.</source>
        <translation>%1 war nicht erreichbar: %2. Versuchen Sie es später noch einmal.</translation>
    </message>
    <message>
        <source>Checking the key…</source>
        <translation>Der Schlüssel wird geprüft…</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Cannot create the folder %1.</source>
        <translation>Der Ordner %1 kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Cannot copy %1 to %2: %3</source>
        <translation>%1 kann nicht nach %2 kopiert werden: %3</translation>
    </message>
    <message>
        <source>The template %1, which a fresh database is copied from, is missing too: install %2 again.</source>
        <translation>Auch die Vorlage %1, aus der eine neue Datenbank kopiert wird, fehlt: Installieren Sie %2 erneut.</translation>
    </message>
    <message>
        <source>build the program again, which makes a fresh database there, or put a copy of a working Brivana.mdb in its place.</source>
        <translation>bauen Sie das Programm neu, wodurch dort eine neue Datenbank entsteht, oder legen Sie eine Kopie einer funktionierenden Brivana.mdb an ihre Stelle.</translation>
    </message>
    <message>
        <source>To start, %1</source>
        <translation>Zum Starten %1</translation>
    </message>
    <message>
        <source>To start with a fresh database, rename that file or move it elsewhere; then %1 With a template Brivana.mdb beside the program (%2), %3 would offer to do this itself.</source>
        <translation>Um mit einer neuen Datenbank zu starten, benennen Sie diese Datei um oder verschieben Sie sie an einen anderen Ort; dann %1 Läge eine Vorlage Brivana.mdb neben dem Programm (%2), böte %3 an, dies selbst zu tun.</translation>
    </message>
    <message>
        <source>A fresh database could not be copied from %1 to %2: %3</source>
        <translation>Eine neue Datenbank konnte nicht von %1 nach %2 kopiert werden: %3</translation>
    </message>
    <message>
        <source>The database %1 cannot be opened.</source>
        <translation>Die Datenbank %1 kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>The database %1 is missing.</source>
        <translation>Die Datenbank %1 fehlt.</translation>
    </message>
    <message>
        <source>The database %1 cannot be opened: it is no file, or you may not read and write it.</source>
        <translation>Die Datenbank %1 kann nicht geöffnet werden: Sie ist keine Datei, oder Sie dürfen sie nicht lesen und schreiben.</translation>
    </message>
    <message>
        <source>The database %1 is in use: another program holds it locked.</source>
        <translation>Die Datenbank %1 ist in Gebrauch: Ein anderes Programm hält sie gesperrt.</translation>
    </message>
    <message>
        <source>The database %1 is empty: the file holds no bytes at all.</source>
        <translation>Die Datenbank %1 ist leer: Die Datei enthält überhaupt keine Bytes.</translation>
    </message>
    <message>
        <source>The file %1 is not a database: it holds something else, or it is damaged beyond reading.</source>
        <translation>Die Datei %1 ist keine Datenbank: Sie enthält etwas anderes, oder sie ist so beschädigt, dass sie sich nicht lesen lässt.</translation>
    </message>
    <message>
        <source>The file %1 is a database, but not one of this program: it lacks the tables of a watch list.</source>
        <translation>Die Datei %1 ist eine Datenbank, aber keine dieses Programms: Ihr fehlen die Tabellen einer Beobachtungsliste.</translation>
    </message>
    <message>
        <source>The database %1 is damaged: parts of it cannot be read.</source>
        <translation>Die Datenbank %1 ist beschädigt: Teile davon lassen sich nicht lesen.</translation>
    </message>
    <message>
        <source>%1 could not be renamed to %2: %3</source>
        <translation>%1 konnte nicht in %2 umbenannt werden: %3</translation>
    </message>
    <message>
        <source>(The database engine said: %1)</source>
        <translation>(Meldung der Datenbank: %1)</translation>
    </message>
    <message>
        <source>Close that program, then start %1 again.</source>
        <translation>Beenden Sie dieses Programm und starten Sie %1 dann erneut.</translation>
    </message>
    <message>
        <source>Start with a fresh database, copied from %1? No ends %2.</source>
        <translation>Mit einer neuen Datenbank starten, kopiert aus %1? „Nein“ beendet %2.</translation>
    </message>
    <message>
        <source>Put it aside as %1 and start with a fresh database? The file put aside stays as it is, beside the fresh one. No ends %2 and leaves the file alone.</source>
        <translation>Die Datei als %1 beiseitelegen und mit einer neuen Datenbank starten? Die beiseitegelegte Datei bleibt unverändert neben der neuen liegen. „Nein“ beendet %2 und lässt die Datei, wie sie ist.</translation>
    </message>
    <message>
        <source>The file put aside is %1.</source>
        <translation>Die beiseitegelegte Datei ist %1.</translation>
    </message>
    <message>
        <source>The fresh database %1 cannot be opened either: %2</source>
        <translation>Auch die neue Datenbank %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>%1 is already running, but it could not be reached to bring its banner back (through %2). If it does not respond, end it and start %3 again.</source>
        <translation>%1 läuft bereits, war aber nicht erreichbar, um sein Banner wieder anzuzeigen (über %2). Wenn es nicht reagiert, beenden Sie es und starten Sie %3 erneut.</translation>
    </message>
    <message>
        <source>no socket</source>
        <translation>keinen Socket</translation>
    </message>
    <message>
        <source>%1 cannot start: the folder %2, where it keeps its lock, %3. Remove it, or set XDG_RUNTIME_DIR to a folder of your own.</source>
        <translation>%1 kann nicht starten: Der Ordner %2, in dem es seine Sperre ablegt, %3. Entfernen Sie ihn, oder setzen Sie XDG_RUNTIME_DIR auf einen eigenen Ordner.</translation>
    </message>
    <message>
        <source>cannot be created (%1)</source>
        <translation>kann nicht angelegt werden (%1)</translation>
    </message>
    <message>
        <source>cannot be read (%1)</source>
        <translation>kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>is a link</source>
        <translation>ist ein Verweis</translation>
    </message>
    <message>
        <source>is not a folder</source>
        <translation>ist kein Ordner</translation>
    </message>
    <message>
        <source>belongs to another user</source>
        <translation>gehört einem anderen Benutzer</translation>
    </message>
    <message>
        <source>is open to other users and its permissions cannot be changed</source>
        <translation>ist für andere Benutzer zugänglich, und seine Rechte lassen sich nicht ändern</translation>
    </message>
    <message>
        <source>The site configuration %1 was not used: %2. The quote banner stays disconnected until the file is mended.</source>
        <translation>Die Seitenkonfiguration %1 wurde nicht verwendet: %2. Das Kursbanner bleibt ohne Verbindung, bis die Datei berichtigt ist.</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>sie ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it is larger than %1 MiB</source>
        <translation>sie ist größer als %1 MiB</translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation>sie kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>%1 cannot start: it could not create its lock file in the folder %2. Check that this folder exists and that you may write to it.</source>
        <translation>%1 kann nicht starten: Es konnte seine Sperrdatei im Ordner %2 nicht anlegen. Prüfen Sie, ob dieser Ordner existiert und ob Sie darin schreiben dürfen.</translation>
    </message>
</context>
<context>
    <name>Store</name>
    <message>
        <source>A threshold is not a plain decimal number.</source>
        <translation>Eine Schwelle ist keine einfache Dezimalzahl.</translation>
    </message>
    <message>
        <source>A threshold is out of range.</source>
        <translation>Eine Schwelle liegt außerhalb des zulässigen Bereichs.</translation>
    </message>
</context>
<context>
    <name>TrayMenu</name>
    <message>
        <source>Brivana Online</source>
        <translation>Brivana online</translation>
    </message>
    <message>
        <source>Visible Banner</source>
        <translation>Banner anzeigen</translation>
    </message>
    <message>
        <source>Exit Applications</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Control Panel</source>
        <translation>Steuerzentrale</translation>
    </message>
    <message>
        <source>Brivana--Connected</source>
        <translation>Brivana – verbunden</translation>
    </message>
    <message>
        <source>Brivana--Disconnected</source>
        <translation>Brivana – getrennt</translation>
    </message>
    <message>
        <source>can&apos;t add the tray</source>
        <translation>Das Symbol kann nicht in den Infobereich gelegt werden</translation>
    </message>
    <message>
        <source>can&apos;t delete the tray</source>
        <translation>Das Symbol kann nicht aus dem Infobereich entfernt werden</translation>
    </message>
</context>
</TS>
