{
  A small host in the host's own language: an Object Pascal program that
  loads each driver with LoadLibrary, declares the twelve commands as the
  host declares them (register convention, schalter returning Boolean,
  pause taking a Double), sets the host's x87 control word $1332 and runs a
  command sequence, checking every result. The serial driver talks to the
  simulated box on COM5, which this program steers and reads back over
  COM6; the USB driver runs against the recording stand-in for the vendor
  library, which shows every call it got with all its arguments.

  It is compiled with optimisation on, so the compiler keeps its own values
  in EBX, ESI and EDI across driver calls (read_inputs is such a loop), and
  reads the truth value of schalter from AL alone, as a compiled host does.
  A declaration that differs from the drivers' convention (stdcall, cdecl,
  pascal, a Single for pause) fails here.

  Prints one line per failed check and a summary; the exit code is 1 when
  anything failed. As its last step it records its clean finish for the
  rig (record_finish), as the GoogleTest programs do.
}
program pascal_host;

{$mode delphi}
{$apptype console}

uses
  Windows, SysUtils;

{ ---- the twelve commands, as the host declares them ---- }

type
  t_plain = procedure; register;
  t_switch = procedure(number_or_list: LongInt); register;
  t_word = function: LongInt; register;
  t_motor = function(n, direction: LongInt): LongInt; register;
  t_schalter = function(number_or_list: LongInt): Boolean; register;
  t_reading = function(channel: LongInt): LongInt; register;
  t_pause = procedure(tenths: Double); register;

  t_driver = record
    name: AnsiString;
    library_handle: HMODULE;
    vorbereitung: t_plain;
    einschalten: t_switch;
    ausschalten: t_switch;
    allesaus: t_word;
    motor: t_motor;
    ausgangzustand: t_word;
    schalter: t_schalter;
    sensor: t_reading;
    poti: t_reading;
    pause: t_pause;
    lpt: t_plain;
    gib_fehler: t_word;
  end;

const
  host_control_word = $1332;
  driver_directory = 'C:\karvi_pascal';
  caption = 'Karvi 2.0';
  serial_success =
    'Treiber f'#$FC'r das serielle Morvane Interface erfolgreich geladen '#13#10 +
    'comZendro.DLL v1.3'#13#10 +
    'Alle Ausg'#$E4'nge sind ausgeschaltet.';

var
  passed: Integer = 0;
  failed: Integer = 0;
  section: AnsiString = '';

procedure check(ok: Boolean; const what: AnsiString);
begin
  if ok then
    Inc(passed)
  else begin
    Inc(failed);
    WriteLn('FAIL ', section, ': ', what);
  end;
end;

procedure check_equal(got, want: Int64; const what: AnsiString);
begin
  check(got = want, Format('%s: got %d ($%x), want %d ($%x)', [what, got, got, want, want]));
end;

procedure check_text(const got, want, what: AnsiString);
begin
  check(got = want, Format('%s: got "%s", want "%s"', [what, got, want]));
end;

{ The control word as the FPU has it (the reserved bit 6 reads as 1). }
procedure check_control_word(const after: AnsiString);
begin
  check_equal(Get8087CW and not $0040, host_control_word, 'x87 control word after ' + after);
end;

{ ---- a list text as the host keeps it, with a guard behind its zero ---- }

type
  t_host_text = record
    bytes: array[0..31] of AnsiChar;
    length: Integer;
  end;

procedure make_text(var text: t_host_text; const value: AnsiString);
begin
  FillChar(text.bytes, SizeOf(text.bytes), Ord('#'));
  Move(PAnsiChar(value)^, text.bytes[0], System.Length(value) + 1);
  text.length := System.Length(value);
end;

function text_argument(var text: t_host_text): LongInt;
begin
  Result := LongInt(PtrInt(@text.bytes[0]));
end;

procedure check_text_untouched(const text: t_host_text; const value: AnsiString);
var
  i: Integer;
  whole: Boolean;
begin
  whole := (CompareByte(text.bytes[0], PAnsiChar(value)^, System.Length(value) + 1) = 0);
  for i := System.Length(value) + 1 to High(text.bytes) do
    whole := whole and (text.bytes[i] = '#');
  check(whole, 'the host''s text "' + value + '" was changed');
end;

{ ---- message boxes: caught and closed, as a person clicking OK ---- }

var
  cbt_hook: HHOOK;
  messages: array of AnsiString;

function on_cbt(code: LongInt; wparam: WPARAM; lparam: LPARAM): LRESULT; stdcall;
var
  box: HWND;
  class_name: array[0..15] of AnsiChar;
  buffer: array[0..1023] of AnsiChar;
  box_caption: AnsiString;
begin
  box := HWND(wparam);
  if (code = HCBT_ACTIVATE) and (GetPropA(box, 'pascal_host_caught') = 0) then begin
    class_name[0] := #0;
    GetClassNameA(box, class_name, SizeOf(class_name));
    if StrComp(class_name, '#32770') = 0 then begin
      SetPropA(box, 'pascal_host_caught', 1);
      buffer[0] := #0;
      GetWindowTextA(box, buffer, SizeOf(buffer));
      box_caption := buffer;
      buffer[0] := #0;
      GetDlgItemTextA(box, $FFFF, buffer, SizeOf(buffer));
      SetLength(messages, System.Length(messages) + 1);
      messages[High(messages)] := '[' + box_caption + '] ' + AnsiString(buffer);
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    end;
  end;
  Result := CallNextHookEx(cbt_hook, code, wparam, lparam);
end;

{ the boxes shown since the last call, one "[caption] text" a line }
function take_messages: AnsiString;
var
  i: Integer;
begin
  Result := '';
  for i := 0 to High(messages) do begin
    if i > 0 then
      Result := Result + ' | ';
    Result := Result + messages[i];
  end;
  SetLength(messages, 0);
end;

{ ---- loading a driver as the host does ---- }

function load_driver(var drv: t_driver; const file_name: AnsiString): Boolean;

  function find(const export_name: AnsiString): Pointer;
  begin
    Result := GetProcAddress(drv.library_handle, PAnsiChar(export_name));
    check(Result <> nil, 'export ' + export_name + ' missing');
  end;

begin
  drv.name := file_name;
  drv.library_handle := LoadLibraryA(PAnsiChar(file_name));
  check(drv.library_handle <> 0, 'LoadLibrary ' + file_name + Format(' failed, error %d', [GetLastError]));
  Result := drv.library_handle <> 0;
  if not Result then
    Exit;
  @drv.vorbereitung := find('vorbereitung');
  @drv.einschalten := find('einschalten');
  @drv.ausschalten := find('ausschalten');
  @drv.allesaus := find('allesaus');
  @drv.motor := find('motor');
  @drv.ausgangzustand := find('ausgangzustand');
  @drv.schalter := find('schalter');
  @drv.sensor := find('sensor');
  @drv.poti := find('poti');
  @drv.pause := find('pause');
  @drv.lpt := find('lpt');
  @drv.gib_fehler := find('gib_fehler');
  Result := Assigned(drv.vorbereitung) and Assigned(drv.einschalten) and Assigned(drv.ausschalten) and
            Assigned(drv.allesaus) and Assigned(drv.motor) and Assigned(drv.ausgangzustand) and
            Assigned(drv.schalter) and Assigned(drv.sensor) and Assigned(drv.poti) and
            Assigned(drv.pause) and Assigned(drv.lpt) and Assigned(drv.gib_fehler);
end;

{ Boolean as the host reads it, plus the byte itself: a truth value other
  than 0 or 1 in AL would be a different Boolean to the host. }
procedure check_schalter(got: Boolean; want: Boolean; const what: AnsiString);
begin
  check((Ord(got) in [0, 1]) and (got = want),
        Format('%s: got Boolean byte %d, want %d', [what, Ord(got), Ord(want)]));
end;

{ pause of the given tenths: at least its bound by the tick counter (which
  steps by up to 16 ms), and ended in a time no slow machine exceeds. A
  floating-point exception raised in the driver reaches this host as an
  exception, since the host's control word unmasks it. }
procedure check_pause(var drv: t_driver; tenths: Double; bound_ms: Cardinal; const what: AnsiString);
var
  start, elapsed: DWORD;
begin
  start := Windows.GetTickCount;
  try
    drv.pause(tenths);
  except
    on e: Exception do
      check(False, 'pause ' + what + ' raised ' + e.ClassName + ': ' + e.Message);
  end;
  elapsed := Windows.GetTickCount - start;
  check((elapsed + 20 >= bound_ms) and (elapsed <= bound_ms + 3000),
        Format('pause %s waited %d ms, want about %d ms', [what, elapsed, bound_ms]));
  check_control_word('pause ' + what);
end;

{ durations an FPU conversion would trap on: each waits as a pause 0 }
const
  minus_infinity_bits: Int64 = Int64($FFF0000000000000);
  quiet_nan_bits: Int64 = $7FF8000000000000;

procedure check_odd_pauses(var drv: t_driver);
var
  minus_infinity: Double absolute minus_infinity_bits;
  quiet_nan: Double absolute quiet_nan_bits;
begin
  check_pause(drv, -1e300, 0, '-1e300');
  check_pause(drv, minus_infinity, 0, '-infinity');
  check_pause(drv, quiet_nan, 0, 'NaN');
end;

{ The input word read back input by input. The compiler keeps n, the word
  and the driver record's address in EBX, ESI and EDI across the calls:
  a driver that did not preserve them gives a wrong word or a crash. }
function read_inputs(var drv: t_driver): LongInt;
var
  n: LongInt;
begin
  Result := 0;
  for n := 1 to 16 do
    if drv.schalter(n) then
      Result := Result or (1 shl (n - 1));
end;

{ ---- the box simulator's control channel on COM6 ---- }

var
  control_port: THandle = INVALID_HANDLE_VALUE;

function sim_open: Boolean;
var
  dcb: TDCB;
  timeouts: TCommTimeouts;
begin
  control_port := CreateFileA('\\.\COM6', GENERIC_READ or GENERIC_WRITE, 0, nil, OPEN_EXISTING, 0, 0);
  Result := control_port <> INVALID_HANDLE_VALUE;
  if not Result then
    Exit;
  FillChar(dcb, SizeOf(dcb), 0);
  dcb.DCBlength := SizeOf(dcb);
  GetCommState(control_port, dcb);
  dcb.BaudRate := 9600;
  dcb.ByteSize := 8;
  dcb.Parity := NOPARITY;
  dcb.StopBits := ONESTOPBIT;
  dcb.Flags := 1;    { binary, no flow control: the simulator drives no handshake }
  { a read waits 100 ms for a first byte and ends 1 ms after the last }
  timeouts.ReadIntervalTimeout := 1;
  timeouts.ReadTotalTimeoutMultiplier := 0;
  timeouts.ReadTotalTimeoutConstant := 100;
  timeouts.WriteTotalTimeoutMultiplier := 1;
  timeouts.WriteTotalTimeoutConstant := 1000;
  Result := SetCommState(control_port, dcb) and SetCommTimeouts(control_port, timeouts) and
            PurgeComm(control_port, PURGE_RXCLEAR or PURGE_TXCLEAR);
end;

{ one command line out, its answer line back ("ok ..." or "err ...") }
function sim(const line: AnsiString): AnsiString;
var
  out_line: AnsiString;
  written, got, start: DWORD;
  buffer: array[0..511] of AnsiChar;
  i: Integer;
begin
  Result := '';
  PurgeComm(control_port, PURGE_RXCLEAR);
  out_line := line + #10;
  if not WriteFile(control_port, PAnsiChar(out_line)^, System.Length(out_line), written, nil) then
    Exit('err cannot write to the control port');
  start := Windows.GetTickCount;
  while Windows.GetTickCount - start < 2000 do begin
    got := 0;
    if not ReadFile(control_port, buffer, SizeOf(buffer), got, nil) then
      Exit('err cannot read from the control port');
    for i := 0 to Integer(got) - 1 do
      if buffer[i] = #10 then
        Exit
      else if buffer[i] <> #13 then
        Result := Result + buffer[i];
  end;
  Result := 'err no answer from the box simulator';
end;

procedure sim_do(const line: AnsiString);
begin
  check_text(sim(line), 'ok', 'box simulator command "' + line + '"');
end;

{ the requests on the line since the last call, e.g. "ok 2 C20100 C20108" }
procedure check_frames(const want, what: AnsiString);
begin
  check_text(sim('frames'), want, 'frames of ' + what);
  sim_do('clear');
end;

{ a "frames" answer of at least one request, each of them the given one }
procedure check_refreshes(const answer, frame, what: AnsiString);
var
  words: TStringArray;
  i: Integer;
  all_refreshes: Boolean;
begin
  words := answer.Split([' ']);
  all_refreshes := (System.Length(words) >= 3) and (words[0] = 'ok') and
                   (StrToIntDef(words[1], -1) = System.Length(words) - 2);
  for i := 2 to High(words) do
    all_refreshes := all_refreshes and (words[i] = frame);
  check(all_refreshes, Format('frames of %s: got "%s", want "ok N" and N times %s', [what, answer, frame]));
end;

{ ---- the host's registry value and comZendro.INI ---- }

procedure set_up_serial_host;
var
  key: HKEY;
  ini: AnsiString;
  f: THandle;
  written: DWORD;
begin
  check(RegCreateKeyExA(HKEY_CURRENT_USER, 'Software\KARVI\Allgemein', 0, nil, 0, KEY_WRITE, nil, key, nil) =
        ERROR_SUCCESS, 'cannot create the host''s registry key');
  check(RegSetValueExA(key, 'LOGOTreiber', 0, REG_SZ, PAnsiChar(driver_directory),
                       System.Length(driver_directory) + 1) = ERROR_SUCCESS,
        'cannot write LOGOTreiber');
  RegCloseKey(key);
  CreateDirectoryA(driver_directory, nil);
  ini := '[Port]'#13#10'Name=COM5'#13#10'[Konfiguration]'#13#10'Slave=2'#13#10;
  f := CreateFileA(driver_directory + '\comZendro.INI', GENERIC_WRITE, 0, nil, CREATE_ALWAYS, 0, 0);
  check((f <> INVALID_HANDLE_VALUE) and WriteFile(f, PAnsiChar(ini)^, System.Length(ini), written, nil) and
        (written = DWORD(System.Length(ini))), 'cannot write comZendro.INI');
  CloseHandle(f);
end;

{ the prefix is shared with other test programs: leave no driver directory behind }
procedure tear_down_serial_host;
var
  key: HKEY;
begin
  if RegOpenKeyExA(HKEY_CURRENT_USER, 'Software\KARVI\Allgemein', 0, KEY_WRITE, key) = ERROR_SUCCESS then begin
    RegDeleteValueA(key, 'LOGOTreiber');
    RegCloseKey(key);
  end;
  DeleteFileA(driver_directory + '\comZendro.INI');
  RemoveDirectoryA(driver_directory);
end;

{ ---- comZendro.dll against the simulated master and slave box ---- }

procedure run_serial_commands(var drv: t_driver);
var
  list: t_host_text;
begin
  drv.vorbereitung;
  check_text(take_messages, '[' + caption + '] ' + serial_success, 'message of vorbereitung');
  check_frames('ok 1 C20000', 'vorbereitung');

  { outputs: motor n owns bits 2(n-1) (direction 1) and the one above }
  sim_do('inputs 8005');
  check_equal(drv.motor(1, 1), $8005, 'motor 1 1 returns the input word');
  check_equal(drv.motor(6, 2), $8005, 'motor 6 2 returns the input word');
  check_frames('ok 2 C20100 C20108', 'motor 1 1, motor 6 2');

  make_text(list, '[2 3]');
  drv.einschalten(text_argument(list));
  check_frames('ok 2 C20508 C21508', 'einschalten [2 3]');
  check_text_untouched(list, '[2 3]');
  check_equal(drv.ausgangzustand, $0815, 'ausgangzustand after einschalten [2 3]');
  drv.ausschalten(2);
  check_frames('ok 1 C21108', 'ausschalten 2');
  check_equal(drv.ausgangzustand, $0811, 'ausgangzustand after ausschalten 2');

  { inputs 1, 3 and 16 closed: one exchange per input asked }
  check_schalter(drv.schalter(1), True, 'schalter 1');
  check_schalter(drv.schalter(2), False, 'schalter 2');
  check_schalter(drv.schalter(3), True, 'schalter 3');
  check_schalter(drv.schalter(16), True, 'schalter 16');
  check_frames('ok 4 C21108 C21108 C21108 C21108', 'four schalter');
  check_equal(read_inputs(drv), $8005, 'schalter 1 to 16 as an input word');
  check_refreshes(sim('frames'), 'C21108', 'schalter 1 to 16');
  sim_do('clear');
  make_text(list, '[2 4 16 1]');
  check_schalter(drv.schalter(text_argument(list)), True, 'schalter [2 4 16 1]');
  check_text_untouched(list, '[2 4 16 1]');
  check_frames('ok 3 C21108 C21108 C21108', 'schalter [2 4 16 1] (asks until 16)');
  make_text(list, '[2 4]');
  check_schalter(drv.schalter(text_argument(list)), False, 'schalter [2 4]');
  check_text_untouched(list, '[2 4]');
  check_frames('ok 2 C21108 C21108', 'schalter [2 4]');

  { analog: 0-1023 on the line, 0-255 for the host }
  sim_do('analog 0 800');
  sim_do('analog 1 1023');
  check_equal(drv.sensor(0), 200, 'sensor 0 of 800');
  check_equal(drv.sensor(1), 255, 'sensor 1 of 1023');
  check_equal(drv.poti(0), 200, 'poti 0 of 800');
  check_frames('ok 3 C61108 CA1108 C61108', 'sensor 0, sensor 1, poti 0');

  { pause keeps the box's outputs refreshed while it waits }
  check_pause(drv, 2.5, 200, '2.5');
  check_refreshes(sim('frames'), 'C21108', 'pause 2.5');
  sim_do('clear');
  check_pause(drv, 0, 0, '0');
  check_odd_pauses(drv);
  sim_do('clear');

  check_equal(drv.allesaus, $8005, 'allesaus returns the input word');
  check_frames('ok 1 C20000', 'allesaus');
  check_equal(drv.ausgangzustand, 0, 'ausgangzustand after allesaus');
  check_equal(drv.gib_fehler, 0, 'gib_fehler');
  drv.lpt;
  check_text(take_messages, '[' + caption + '] Befehl LPT beim seriellen Interface wirkungslos', 'message of lpt');
  check_frames('ok 0', 'lpt, gib_fehler, ausgangzustand');
  check_text(take_messages, '', 'messages nobody expected');
  check_control_word('the serial commands');

  check(FreeLibrary(drv.library_handle), 'FreeLibrary comZendro.dll');
end;

procedure run_serial;
var
  drv: t_driver;
begin
  section := 'comZendro.dll';
  if not sim_open then begin
    check(False, 'box simulator not reachable on COM6');
    Exit;
  end;
  sim_do('reset');
  sim_do('slave on');
  set_up_serial_host;
  try
    if load_driver(drv, 'comZendro.dll') then
      run_serial_commands(drv);
  finally
    tear_down_serial_host;
    CloseHandle(control_port);
  end;
end;

{ ---- usbZendro40.dll against the recording stand-in for Zendro40.DLL ---- }

type
  t_double_reset = procedure; cdecl;
  t_double_set_result = procedure(vendor_function, value: LongInt); cdecl;
  t_double_call_count = function: LongInt; cdecl;
  t_double_get_call = function(i: LongInt; out vendor_function: LongInt; args: PLongInt): LongInt; cdecl;

const
  call_open = 1; call_close = 2; call_set_lamp = 3; call_set_motor = 4;
  call_set_motors = 5; call_get_motors = 6; call_get_input = 7; call_get_analog = 8;
  vendor_names: array[1..8] of AnsiString = ('open', 'close', 'set_lamp', 'set_motor',
                                            'set_motors', 'get_motors', 'get_input', 'get_analog');
  handle = $4001;

var
  double_reset: t_double_reset;
  double_set_result: t_double_set_result;
  double_call_count: t_double_call_count;
  double_get_call: t_double_get_call;

{ every call since the last look, e.g. "set_lamp(16385,7,0) get_motors(16385)" }
function vendor_calls: AnsiString;
var
  i, j, count, vendor_function: LongInt;
  args: array[0..2] of LongInt;
begin
  Result := '';
  for i := 0 to double_call_count() - 1 do begin
    count := double_get_call(i, vendor_function, @args[0]);
    if i > 0 then
      Result := Result + ' ';
    if (vendor_function >= 1) and (vendor_function <= 8) then
      Result := Result + vendor_names[vendor_function]
    else
      Result := Result + IntToStr(vendor_function);
    Result := Result + '(';
    for j := 0 to count - 1 do begin
      if j > 0 then
        Result := Result + ',';
      Result := Result + IntToStr(args[j]);
    end;
    Result := Result + ')';
  end;
  double_reset();
end;

procedure check_calls(const want, what: AnsiString);
begin
  check_text(vendor_calls, want, 'vendor calls of ' + what);
end;

procedure run_usb;
var
  drv: t_driver;
  vendor: HMODULE;
  list: t_host_text;
  address: AnsiString;
begin
  section := 'usbZendro40.dll';
  if not load_driver(drv, 'usbZendro40.dll') then
    Exit;
  { a reference of our own, so the record outlives the driver's unload }
  vendor := LoadLibraryA('Zendro40.DLL');
  @double_reset := GetProcAddress(vendor, 'double_reset');
  @double_set_result := GetProcAddress(vendor, 'double_set_result');
  @double_call_count := GetProcAddress(vendor, 'double_call_count');
  @double_get_call := GetProcAddress(vendor, 'double_get_call');
  if not (Assigned(double_reset) and Assigned(double_set_result) and Assigned(double_call_count) and
          Assigned(double_get_call)) then begin
    check(False, 'Zendro40.DLL next to the program is not the recording stand-in');
    Exit;
  end;
  double_reset();
  double_set_result(call_open, handle);

  drv.vorbereitung;
  check_calls('open(0,0)', 'vorbereitung');
  check_text(take_messages, '', 'messages of vorbereitung');

  { a list text reaches the vendor as its address, and stays as it was }
  make_text(list, '[1 2 3]');
  address := IntToStr(text_argument(list));
  drv.einschalten(text_argument(list));
  drv.ausschalten(7);
  check_calls('set_lamp(16385,' + address + ',1) set_lamp(16385,7,0)', 'einschalten [1 2 3], ausschalten 7');
  check_text_untouched(list, '[1 2 3]');

  double_set_result(call_set_motor, -1);
  double_set_result(call_set_motors, $5A5A1234);
  double_set_result(call_get_motors, $0815);
  check_equal(drv.motor(3, 2), -1, 'motor 3 2 returns the vendor''s result');
  check_equal(drv.allesaus, $5A5A1234, 'allesaus returns the vendor''s result');
  check_equal(drv.ausgangzustand, $0815, 'ausgangzustand');
  check_calls('set_motor(16385,3,2) set_motors(16385,0) get_motors(16385)', 'motor, allesaus, ausgangzustand');

  { any non-zero input result is closed, even one with a zero low byte }
  double_set_result(call_get_input, $100);
  check_schalter(drv.schalter(5), True, 'schalter 5 with the vendor returning $100');
  double_set_result(call_get_input, 0);
  make_text(list, '[4 5]');
  check_schalter(drv.schalter(text_argument(list)), False, 'schalter [4 5] with the vendor returning 0');
  check_text_untouched(list, '[4 5]');
  check_calls('get_input(16385,5) get_input(16385,' + IntToStr(text_argument(list)) + ')', 'schalter');

  double_set_result(call_get_analog, 777);
  check_equal(drv.sensor(1), 777, 'sensor 1');
  check_equal(drv.poti(0), 777, 'poti 0');
  check_calls('get_analog(16385,1) get_analog(16385,0)', 'sensor 1, poti 0');

  check_pause(drv, 2.5, 200, '2.5');
  check_pause(drv, 0, 0, '0');
  check_odd_pauses(drv);
  check_equal(drv.gib_fehler, 0, 'gib_fehler');
  drv.lpt;
  check_text(take_messages, '[' + caption + '] Befehl LPT beim TAURA wirkungslos', 'message of lpt');
  check_calls('', 'pause, gib_fehler, lpt');
  check_control_word('the USB commands');

  check(FreeLibrary(drv.library_handle), 'FreeLibrary usbZendro40.dll');
  check_calls('close(16385)', 'unloading the driver');
  FreeLibrary(vendor);
end;

{ The exit code into the file the rig names in WINE_RUN_FINISHED, so that
  wine_run.sh can tell a crash of Wine's teardown after it from one of ours. }
procedure record_finish(code: LongInt);
var
  path: array[0..MAX_PATH] of AnsiChar;
  n: DWORD;
  f: Text;
begin
  n := GetEnvironmentVariableA('WINE_RUN_FINISHED', path, SizeOf(path));
  if (n = 0) or (n >= SizeOf(path)) then
    Exit;
  {$I-}
  Assign(f, AnsiString(PAnsiChar(@path[0])));
  Rewrite(f);
  WriteLn(f, code);
  Close(f);
  {$I+}
  if IOResult <> 0 then ;
end;

begin
  cbt_hook := SetWindowsHookExA(WH_CBT, @on_cbt, 0, GetCurrentThreadId);
  Set8087CW(host_control_word);
  check_control_word('Set8087CW');
  try
    run_serial;
  except
    on e: Exception do
      check(False, 'exception ' + e.ClassName + ': ' + e.Message);
  end;
  try
    run_usb;
  except
    on e: Exception do
      check(False, 'exception ' + e.ClassName + ': ' + e.Message);
  end;
  UnhookWindowsHookEx(cbt_hook);
  WriteLn(passed, ' passed, ', failed, ' failed');
  if failed > 0 then
  begin
    record_finish(1);
    Halt(1);
  end;
  record_finish(0);
end.
