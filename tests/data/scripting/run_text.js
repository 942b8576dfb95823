try
{
function f(a, b)
{
  return a + b;
}
f(1, 2);


function IncludeScriptFile(file)
{
var fso, f;
fso = new ActiveXObject('Scripting.FileSystemObject');
f = fso.OpenTextFile(file, 1);
str = f.ReadAll();
f.Close();
return str
}

}
catch(err)
{
Cad.Display("Error: " + err.description + " - 0x" + hex(err.number));
function hex(nmb)
{
	nmb = nmb & 0xffff;	if (nmb > 0)
		return nmb.toString(16);
	else
		return (nmb + 0x100000000).toString(16);
}
}

