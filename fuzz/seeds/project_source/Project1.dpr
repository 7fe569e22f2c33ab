program Project1;

uses
  Forms,
  Unit1 in 'Unit1.pas' {Form1},
  Helper in 'sub\Helper.pas',
  Unit2 in '..\shared\Unit2.pas' {Form2};

{$R *.RES}

begin
  Application.Initialize;
  Application.CreateForm(TForm1, Form1);
  Application.Run;
end.
